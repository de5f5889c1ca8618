/*
 * Builds a text in the scene out of two engine objects, a GUI object placed in the world and a
 * label inside its GUI. After the constructor has set up both, the setters and getters pass
 * through to one of them: font, text and colour to the label, size, placement, visibility and
 * depth test to the GUI object. No value is kept here as well, so a getter reports what the engine
 * holds. Strings cross over as UTF-8.
 */
#include "core/engine/interaction/text/CZKUNText.h"

#include "core/engine/interaction/virtual/ColorValues.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/util/CZKTLStrTool.h"

using Unigine::Ptr;
using ZKSmartZkg::SZKLGZkgClr;

namespace {

// The mask is a bit field, and a pick finds the text only if the two masks share a bit: 8 & 8
// does, 8 & 1 does not.
constexpr int kVirObjMask = 8;
constexpr int kRenderOrder = 8;

// A caller that passes on c_str() has to do so in the same statement, because the temporary string
// dies at its end.
std::string Utf8(const std::wstring& text) { return CZKTLStrTool::CvtWStrToUtf8(text); }
std::wstring Wide(const char* text) { return CZKTLStrTool::CvtUtf8ToWStr(text); }

std::uint8_t ToByte(float channel) { return std::uint8_t(channel * 255.0f); }

}  // namespace

CZKUNText::CZKUNText() : CZKUNText(L"", L"msyh.ttf") {}

CZKUNText::CZKUNText(const std::wstring& text, const std::wstring& fontName)
    : gui_(Unigine::ObjectGui::create(5.0f, 5.0f)) {
    ZKSmartUnigine::HandOverNode(gui_);
    gui_->setMaterial("gui_billboard_base", "*");
    gui_->setProperty("surface_base", "*");
    // The order belongs to the material, so this has to follow setMaterial. The check covers a
    // surface without a material.
    if (const auto material = gui_->getMaterial(0)) material->setOrder(kRenderOrder);
    gui_->setScreenSize(96, 96);
    gui_->setBillboard(1);
    gui_->setBackground(0);
    // The label is made for this object's own GUI and becomes part of it only with addChild.
    label_ = Unigine::WidgetLabel::create(gui_->getGui(), Utf8(text).c_str());
    label_->setFontSize(32);
    if (!fontName.empty()) label_->setFont(Utf8(fontName).c_str());
    gui_->getGui()->addChild(label_, Unigine::Gui::ALIGN_CENTER);
    // The mask is kept per surface, so each surface has to get it for the whole text to be picked.
    for (int s = 0; s < gui_->getNumSurfaces(); ++s) gui_->setIntersectionMask(kVirObjMask, s);
}

// The order matters: the label leaves the GUI and its handle is cleared while the GUI still
// exists, and only then is the node deleted. The other way round the GUI would go while the label
// is still in it.
CZKUNText::~CZKUNText() {
    if (const auto gui = label_->getGui()) gui->removeChild(label_);
    label_.clear();
    ZKSmartUnigine::DeleteNodeTree(gui_);
}

void CZKUNText::SetFontName(const std::wstring& name) { label_->setFont(Utf8(name).c_str()); }
std::wstring CZKUNText::GetFontName() const { return Wide(label_->getFont()); }
void CZKUNText::SetFontRich(int rich) { label_->setFontRich(rich); }
int CZKUNText::GetFontRich() const { return label_->getFontRich(); }
void CZKUNText::SetFontSize(int size) { label_->setFontSize(size); }
int CZKUNText::GetFontSize() const { return label_->getFontSize(); }
void CZKUNText::SetFontHSpacing(int spacing) { label_->setFontHSpacing(spacing); }
int CZKUNText::GetFontHSpacing() const { return label_->getFontHSpacing(); }
void CZKUNText::SetFontVSpacing(int spacing) { label_->setFontVSpacing(spacing); }
int CZKUNText::GetFontVSpacing() const { return label_->getFontVSpacing(); }
void CZKUNText::SetFontOutline(int outline) { label_->setFontOutline(outline); }
int CZKUNText::GetFontOutline() const { return label_->getFontOutline(); }
void CZKUNText::SetText(const std::wstring& text) { label_->setText(Utf8(text).c_str()); }
std::wstring CZKUNText::GetText() const { return Wide(label_->getText()); }

void CZKUNText::SetTextColor(const SZKLGZkgClr& colour) { label_->setFontColor(ZKSmartUnigine::CvtColorToVec4(colour)); }

// The colour lives only in the label, as four floats, and is turned back into bytes on each call;
// 1.0 becomes 255.
SZKLGZkgClr CZKUNText::GetTextColor() const {
    const Unigine::Math::vec4& colour = label_->getFontColor();
    return SZKLGZkgClr(ToByte(colour.x), ToByte(colour.y), ToByte(colour.z), ToByte(colour.w));
}

void CZKUNText::SetTextWrap(int wrap) { label_->setFontWrap(wrap); }
int CZKUNText::GetTextWrap() const { return label_->getFontWrap(); }
void CZKUNText::SetTextAlign(int align) { label_->setTextAlign(align); }
int CZKUNText::GetTextAlign() const { return label_->getTextAlign(); }

void CZKUNText::SetPhysicalSize(float width, float height) { gui_->setPhysicalSize(width, height); }
float CZKUNText::GetPhysicalWidth() const { return gui_->getPhysicalWidth(); }
float CZKUNText::GetPhysicalHeight() const { return gui_->getPhysicalHeight(); }
void CZKUNText::SetScreenSize(int width, int height) { gui_->setScreenSize(width, height); }
int CZKUNText::GetScreenWidth() const { return gui_->getScreenWidth(); }
int CZKUNText::GetScreenHeight() const { return gui_->getScreenHeight(); }
void CZKUNText::SetVisible(bool visible) { gui_->setEnabled(visible ? 1 : 0); }
bool CZKUNText::GetVisible() { return gui_->isEnabled() == 1; }
void CZKUNText::SetBillBoardEnable(bool enable) { gui_->setBillboard(enable ? 1 : 0); }
bool CZKUNText::GetBillBoardEnable() { return gui_->getBillboard() == 1; }
void CZKUNText::SetDepthTest(int test) { gui_->setDepthTest(test); }
int CZKUNText::GetDepthTest() const { return gui_->getDepthTest(); }

void CZKUNText::SetWorldPos(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) {
    gui_->setWorldPosition(ZKSmartUnigine::CvtPositionToDVec3(position));
}

ZKIM::GeometryPrimitiveResource::CZKIMPosition CZKUNText::GetWorldPos() const {
    return ZKSmartUnigine::CvtDVec3ToPosition(gui_->getWorldPosition());
}

void CZKUNText::SetWorldTransform(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transform) {
    gui_->setWorldTransform(ZKSmartUnigine::CvtTransfToDMat4(transform));
}

ZKIM::GeometryPrimitiveResource::CZKIMTransf CZKUNText::GetWorldTransform() const {
    return ZKSmartUnigine::CvtDMat4ToTransf(gui_->getWorldTransform());
}
