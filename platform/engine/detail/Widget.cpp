/*
 * Provides the size, mouse and hit-test behaviour shared by widgets, and the text label built on
 * it. A label measures its text to report a content size, the layout gives it a rectangle, and
 * draw() aligns the text within that rectangle and appends one item to the draw list.
 */
#include <algorithm>

#include "platform/engine/Gui.h"
#include "platform/engine/detail/GuiFont.h"

namespace Unigine {

Widget::Widget(const Ptr<Gui>& gui) : gui_(gui) {}

int Widget::getWidth() const {
    // The set width acts as a minimum: 50 with content 80 wide gives 80.
    return std::max(width_, getContentWidth());
}

int Widget::getHeight() const {
    return std::max(height_, getContentHeight());
}

int Widget::getMouseX() const {
    if (!gui_) return 0;
    // Arranging first brings rect_ up to date before it is used. The result is relative to the
    // widget's corner and is negative when the mouse is left of it.
    gui_->arrange();
    return gui_->getMouseX() - rect_.x;
}

int Widget::getMouseY() const {
    if (!gui_) return 0;
    gui_->arrange();
    return gui_->getMouseY() - rect_.y;
}

Widget* Widget::inputAt(int x, int y) {
    return takesInput() && rect_.contains(x, y) ? this : nullptr;
}

WidgetLabel::WidgetLabel(const Ptr<Gui>& gui, const char* text)
    : Widget(gui), text_(text ? text : ""), fontSize_(detail::DEFAULT_FONT_SIZE) {}

Ptr<WidgetLabel> WidgetLabel::create(const Ptr<Gui>& gui, const char* text) {
    return Ptr<WidgetLabel>::adopt(new WidgetLabel(gui, text));
}

std::string WidgetLabel::fontFile() const {
    // The label's own font wins; without one the Gui's is used, and without a Gui the name stays
    // empty.
    if (!font_.empty() || !getGui()) return font_;
    return getGui()->getFont();
}

int WidgetLabel::getContentWidth() const {
    // Measured anew on each call, so a change of text, font or spacing needs no cached size to be
    // reset.
    return detail::measureText(fontFile(), fontSize_, text_.c_str(), {fontHSpacing_, fontVSpacing_}).width;
}

int WidgetLabel::getContentHeight() const {
    return detail::measureText(fontFile(), fontSize_, text_.c_str(), {fontHSpacing_, fontVSpacing_}).height;
}

}  // namespace Unigine

namespace Unigine {

namespace {

// Offset of a size-long span in room by the alignment flags (neither: the low edge).
int alignedOffset(int flags, int low, int high, int size, int room) {
    // The high edge wins over the other flags, and centring applies only without the low one. For
    // size 40 in room 100 the offsets are 60, 30 or 0; a span larger than the room gets a negative
    // offset unless it sits at the low edge.
    if (flags & high) return room - size;
    if ((flags & Gui::ALIGN_CENTER) && !(flags & low)) return (room - size) / 2;
    return 0;
}

}  // namespace

void WidgetLabel::draw(detail::GuiDrawList& list) const {
    if (text_.empty()) return;
    const detail::TextSpacing spacing{fontHSpacing_, fontVSpacing_};
    const detail::TextSize size = detail::measureText(fontFile(), fontSize_, text_.c_str(), spacing);
    const detail::WidgetRect& rect = getRect();
    detail::GuiDrawItem item;
    item.kind = detail::GuiDrawItem::TEXT;
    item.text = text_;
    item.font = fontFile();
    item.size = fontSize_;
    item.spacing = spacing;
    item.color = fontColor_;
    item.outline = fontOutline_ != 0;
    const int x =
        rect.x + alignedOffset(textAlign_, Gui::ALIGN_LEFT, Gui::ALIGN_RIGHT, size.width, rect.width);
    const int y =
        rect.y + alignedOffset(textAlign_, Gui::ALIGN_TOP, Gui::ALIGN_BOTTOM, size.height, rect.height);
    item.transform = Math::translate(Math::vec3(float(x), float(y), 0.0f));
    list.push_back(std::move(item));
}

}  // namespace Unigine
