#include "platform/engine/Gui.h"

#include <algorithm>

#include "platform/engine/App.h"

namespace Unigine {

Ptr<Gui> Gui::get() {
    static Ptr<Gui> main = Ptr<Gui>::adopt(new Gui);
    return main;
}

int Gui::getWidth() const {
    return App::get()->getWidth();
}
int Gui::getHeight() const {
    return App::get()->getHeight();
}
int Gui::getMouseX() const {
    return App::get()->getMouseX();
}
int Gui::getMouseY() const {
    return App::get()->getMouseY();
}

void Gui::update() {
    mouseButton_ = App::get()->getMouseButton();
}

void Gui::prune() const {
    children_.erase(
        std::remove_if(children_.begin(), children_.end(), [](const Child& c) { return !c.widget; }),
        children_.end());
}

int Gui::addChild(const Ptr<Widget>& widget, int flags) {
    if (!widget) return 0;
    prune();
    for (const Child& child : children_)
        if (child.widget == widget) return 0;
    children_.push_back({widget, flags});
    return 1;
}

int Gui::removeChild(const Ptr<Widget>& widget) {
    const auto found =
        std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.widget == widget; });
    if (found == children_.end()) return 0;
    children_.erase(found);
    return 1;
}

int Gui::getNumChildren() const {
    prune();
    return int(children_.size());
}

Ptr<Widget> Gui::getChild(int num) const {
    prune();
    if (num < 0 || num >= int(children_.size())) {
        Log::error("Gui::getChild(): bad child number %d", num);
        return {};
    }
    return children_[size_t(num)].widget;
}

Widget::Widget(const Ptr<Gui>& gui) : gui_(gui) {}

int Widget::getMouseX() const {
    return (gui_ ? gui_->getMouseX() : 0) - x_;
}
int Widget::getMouseY() const {
    return (gui_ ? gui_->getMouseY() : 0) - y_;
}

}  // namespace Unigine
