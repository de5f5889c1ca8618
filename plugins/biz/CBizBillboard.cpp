/*
 * Draws an image, or an image tied to a marker by a line, on an engine billboard owned through a
 * database object. The constructor creates that object when there is an engine context, and the
 * methods reach the billboard through it. Without it setters have no visible effect and getters
 * answer empty or false, though the position is still remembered.
 */
#include "plugins/biz/CBizBillboard.h"

#include <QImageReader>

#include <cmath>

#include "core/db/model/CZKDBModVirObj.h"
#include "core/engine/interaction/billboard/IZKUNBillboard.h"
#include "plugins/biz/ProjectSceneObject.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/engine/api/IComp.h"

namespace BIZHUB {

namespace {

const std::wstring kCompIdKey = L"Pa_CompID";
constexpr float kAttachedDistance = 1e9f;

// The width of the image at that height; 0 when its size cannot be read.
float ImageWidth(const QString& path, float height) {
    // Asks the reader for the size instead of loading the picture. An unreadable file gives an
    // invalid size with height -1, which the test below catches. An image of 200 by 100 at height
    // 50 gets width 100.
    const QSize size = QImageReader(path).size();
    return size.height() > 0 ? float(size.width()) * height / float(size.height()) : 0.0f;
}

}  // namespace

CBizBillboard::CBizBillboard() {
    // The context is looked up just this once: a billboard built before the engine has one stays
    // without an engine object for good.
    if (ZKSmartUnigine::IZKUNContext* context = FindEngineContext())
        m_mod = std::make_unique<ZKSmartDB::CZKDBModVirObj>(context, ZKSmartUnigine::IZKUNVirObj::Billboard);
}

CBizBillboard::~CBizBillboard() = default;

QString CBizBillboard::GetId() {
    return m_mod ? QString::fromStdWString(SelectionId(m_mod->GetGuid())) : QString();
}

ZKSmartUnigine::IZKUNBillboard* CBizBillboard::GetEngineBillboard() {
    return m_mod ? m_mod->GetBillboard() : nullptr;
}

void CBizBillboard::SetVisible(bool visible) {
    if (ZKSmartUnigine::IZKUNBillboard* billboard = GetEngineBillboard()) billboard->SetVisible(visible);
}

bool CBizBillboard::IsVisible() {
    ZKSmartUnigine::IZKUNBillboard* billboard = GetEngineBillboard();
    return billboard && billboard->IsVisible();
}

void CBizBillboard::SetCompId(const QString& id) {
    if (m_mod) m_mod->SetValue(kCompIdKey, id.toStdWString());
}

QString CBizBillboard::GetCompId() {
    return m_mod ? QString::fromStdWString(m_mod->GetValue(kCompIdKey)) : QString();
}

void CBizBillboard::SetImage(const QString& imagePath, float height) {
    ZKSmartUnigine::IZKUNBillboard* billboard = GetEngineBillboard();
    const float width = ImageWidth(imagePath, height);
    // Leaves before anything is removed, so an unreadable image keeps the present picture in
    // place.
    if (!billboard || width <= 0) return;
    billboard->RemoveImageQuad(-1);
    // The board is twice as high as the image, whose quad runs from y 0 to the middle of the
    // board.
    billboard->SetSize(width, 2 * height);
    const int quad = billboard->AddImageQuad(0, 0, width, height);
    billboard->SetImageQuadImage(imagePath.toStdWString(), quad);
}

void CBizBillboard::SetLabel(const SBizBillboardLabel& label) {
    ZKSmartUnigine::IZKUNBillboard* billboard = GetEngineBillboard();
    const float width = ImageWidth(label.image, label.imageHeight);
    if (!billboard || width <= 0) return;
    // Degrees to radians; four times atan(1) is pi.
    const double angle = label.angle * 4 * std::atan(1.0) / 180;
    const float dx = float(label.lineLength * std::cos(angle)), dy = float(label.lineLength * std::sin(angle));
    // Makes the board symmetric about the marker at its centre. With line length 100, angle 0 and
    // an image of 60 by 20, dx is 100, halfX 160 and halfY 20: the board is 320 by 40 and the
    // marker sits at (160, 20).
    const float halfX = std::fabs(dx) + width, halfY = std::fabs(dy) + label.imageHeight;
    billboard->RemoveMarker(-1);
    billboard->RemoveLine(-1);
    billboard->RemoveImageQuad(-1);
    billboard->SetSize(2 * halfX, 2 * halfY);
    // The image goes to the side the line points to. In the example above it spans x 260 to 320;
    // at 180 degrees it spans 0 to 60.
    const bool left = dx < 0;
    const int quad = left ? billboard->AddImageQuad(0, 0, width, label.imageHeight)
                          : billboard->AddImageQuad(std::fabs(dx) + halfX, 0, 2 * halfX, label.imageHeight);
    billboard->SetImageQuadImage(label.image.toStdWString(), quad);
    const int marker = billboard->AddMarker(halfX, halfY, label.markerHalfSize);
    billboard->SetMarkerImage(label.markerImage.toStdWString(), marker);
    // The edge of the image nearer to the marker: 260 in the example, or 60 when the image is on
    // the left.
    const float lineEndX = left ? width : std::fabs(dx) + halfX;
    const int line = billboard->AddLine(halfX, halfY, lineEndX, label.imageHeight, label.lineWidth);
    billboard->SetLineColor(ZkgColor(label.lineColor), line);
}

void CBizBillboard::SetPosition(const CZKIMPosition& position) {
    // Stored before the engine is asked, so GetPosition returns the last position even without a
    // billboard.
    m_position = position;
    if (ZKSmartUnigine::IZKUNBillboard* billboard = GetEngineBillboard()) billboard->SetPosition(position);
}

void CBizBillboard::AttachToComp(QORA::UNIGINE::IComp* comp) {
    if (!comp) return;
    if (ZKSmartUnigine::IZKUNBillboard* billboard = GetEngineBillboard())
        billboard->SetMaxVisibleDistance(kAttachedDistance);
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    comp->GetBorderBox(box);
    const CZKIMPosition middle = box.MiddlePt();
    // Centre of the box in plan, top of the box in height: a box from (0, 0, 0) to (4, 6, 3) gives
    // (2, 3, 3). The box is read once, so a component that moves later needs another call.
    SetPosition(CZKIMPosition(middle.GetX(), middle.GetY(), box.HighPt().GetZ()));
}

const CZKIMPosition& CBizBillboard::GetPosition() {
    return m_position;
}

}  // namespace BIZHUB
