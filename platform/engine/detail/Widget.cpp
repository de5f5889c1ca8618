#include <algorithm>

#include "platform/engine/Gui.h"
#include "platform/engine/detail/GuiFont.h"

namespace Unigine {

Widget::Widget(const Ptr<Gui>& gui) : gui_(gui) {}

int Widget::getWidth() const {
    return std::max(width_, getContentWidth());
}

int Widget::getHeight() const {
    return std::max(height_, getContentHeight());
}

int Widget::getMouseX() const {
    if (!gui_) return 0;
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
    if (!font_.empty() || !getGui()) return font_;
    return getGui()->getFont();
}

int WidgetLabel::getContentWidth() const {
    return detail::measureText(fontFile(), fontSize_, text_.c_str(), {fontHSpacing_, fontVSpacing_}).width;
}

int WidgetLabel::getContentHeight() const {
    return detail::measureText(fontFile(), fontSize_, text_.c_str(), {fontHSpacing_, fontVSpacing_}).height;
}

}  // namespace Unigine
