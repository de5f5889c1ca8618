#pragma once

// A line or block of text in the 3D scene: an engine GUI object carrying one
// label, facing the camera without a background by default, picked with
// intersection mask 8. The text owns both engine objects.
#include <string>

#include "platform/engine/Gui.h"
#include "platform/engine/Objects.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgAttr.h"

class CZKUNText {
public:
    CZKUNText();
    // An empty font name keeps the engine's font.
    CZKUNText(const std::wstring& text, const std::wstring& fontName);
    ~CZKUNText();
    CZKUNText(const CZKUNText&) = delete;
    CZKUNText& operator=(const CZKUNText&) = delete;

    void SetFontName(const std::wstring& name);
    std::wstring GetFontName() const;
    void SetFontRich(int rich);
    int GetFontRich() const;
    void SetFontSize(int size);
    int GetFontSize() const;
    void SetFontHSpacing(int spacing);
    int GetFontHSpacing() const;
    void SetFontVSpacing(int spacing);
    int GetFontVSpacing() const;
    void SetFontOutline(int outline);
    int GetFontOutline() const;
    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    void SetTextColor(const ZKSmartZkg::SZKLGZkgClr& colour);
    ZKSmartZkg::SZKLGZkgClr GetTextColor() const;
    void SetTextWrap(int wrap);
    int GetTextWrap() const;
    void SetTextAlign(int align);
    int GetTextAlign() const;

    // World units.
    void SetPhysicalSize(float width, float height);
    float GetPhysicalWidth() const;
    float GetPhysicalHeight() const;
    // Pixels.
    void SetScreenSize(int width, int height);
    int GetScreenWidth() const;
    int GetScreenHeight() const;
    void SetVisible(bool visible);
    bool GetVisible();
    void SetBillBoardEnable(bool enable);
    bool GetBillBoardEnable();
    void SetDepthTest(int test);
    int GetDepthTest() const;
    void SetWorldPos(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position);
    ZKIM::GeometryPrimitiveResource::CZKIMPosition GetWorldPos() const;
    void SetWorldTransform(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transform);
    ZKIM::GeometryPrimitiveResource::CZKIMTransf GetWorldTransform() const;

    Unigine::Ptr<Unigine::ObjectGui> GetGui() const { return gui_; }

private:
    Unigine::Ptr<Unigine::ObjectGui> gui_;
    Unigine::Ptr<Unigine::WidgetLabel> label_;
};
