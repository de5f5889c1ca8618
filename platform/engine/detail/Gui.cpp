/*
 * Lays out, draws and hit-tests widgets, and turns mouse buttons into focus and grab. WidgetList
 * stores children with their flags and fixes the stacking order; Gui keeps one for its top level.
 * Drawing goes from bottom to top and hit-testing the other way, so the widget seen on top gets
 * the press. Both start from arrange(), which places the children.
 */
#include "platform/engine/Gui.h"

#include <algorithm>

#include "platform/engine/App.h"

namespace Unigine {

namespace detail {

int WidgetList::add(const Ptr<Widget>& widget, int flags, const Widget* holder, const char* what) {
    if (!widget) {
        Log::error("%s(): no widget", what);
        return 0;
    }
    // Adding a widget that already holds the list's owner would close a loop, and a walk down the
    // children would not end.
    if (holder && widget->holds(holder)) {
        Log::error("%s(): a widget cannot hold itself", what);
        return 0;
    }
    // A widget already in the list keeps its old flags, and 0 is returned without a log.
    for (const Child& child : children())
        if (child.widget == widget) return 0;
    children_.push_back({widget, flags});
    return 1;
}

int WidgetList::remove(const Ptr<Widget>& widget) {
    const auto found =
        std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.widget == widget; });
    if (found == children_.end()) return 0;
    children_.erase(found);
    return 1;
}

// Entries whose widget is gone are erased here, so callers need no null check. Erasing moves the
// others, so don't keep iterators across another call.
const std::vector<WidgetList::Child>& WidgetList::children() const {
    children_.erase(
        std::remove_if(children_.begin(), children_.end(), [](const Child& c) { return !c.widget; }),
        children_.end());
    return children_;
}

int WidgetList::size() const {
    return int(children().size());
}

Ptr<Widget> WidgetList::at(int num, const char* what) const {
    if (num < 0 || num >= size()) {
        Log::error("%s(): bad child number %d", what, num);
        return {};
    }
    // size() has just removed the dead entries, so num counts live children only.
    return children_[size_t(num)].widget;
}

// The exact reverse of draw(): foreground children first, then background, each from the last
// added to the first.
Widget* WidgetList::inputAt(int x, int y) const {
    for (const bool background : {false, true}) {
        const auto& list = children();
        for (auto child = list.rbegin(); child != list.rend(); ++child) {
            if (((child->flags & Gui::ALIGN_BACKGROUND) != 0) != background) continue;
            if (Widget* hit = child->widget->inputAt(x, y)) return hit;
        }
    }
    return nullptr;
}

void WidgetList::draw(GuiDrawList& list) const {
    for (const bool background : {true, false})
        for (const Child& child : children())
            if (((child.flags & Gui::ALIGN_BACKGROUND) != 0) == background) child.widget->draw(list);
}

}  // namespace detail

namespace {

// Start of a size-long span within total: at the low or high edge, centred, or at 0.
int alignedStart(int flags, int low, int high, int size, int total) {
    // The low edge wins if several flags are set. A span of 200 in 800 starts at 600 for the high
    // edge and at 300 when centred; one larger than the total starts below 0.
    if (flags & low) return 0;
    if (flags & high) return total - size;
    if (flags & Gui::ALIGN_CENTER) return (total - size) / 2;
    return 0;
}

}  // namespace

Ptr<Gui> Gui::get() {
    static Ptr<Gui> main = Ptr<Gui>::adopt(new Gui);
    return main;
}

int Gui::getWidth() const {
    // A Gui with its own surface answers its own size and mouse position, others those of the app.
    return ownSurface_ ? width_ : App::get()->getWidth();
}
int Gui::getHeight() const {
    return ownSurface_ ? height_ : App::get()->getHeight();
}
int Gui::getMouseX() const {
    return ownSurface_ ? mouseX_ : App::get()->getMouseX();
}
int Gui::getMouseY() const {
    return ownSurface_ ? mouseY_ : App::get()->getMouseY();
}

int Gui::addChild(const Ptr<Widget>& widget, int flags) {
    return children_.add(widget, flags, nullptr, "Gui::addChild");
}

int Gui::removeChild(const Ptr<Widget>& widget) {
    if (!children_.remove(widget)) return 0;
    // Focus may lie deeper inside the removed widget, so holds() is asked instead of comparing the
    // two.
    if (focus_ && widget->holds(focus_.get())) focus_ = {};
    return 1;
}

Ptr<Widget> Gui::getFocus() const {
    return focus_;
}

void Gui::arrange() {
    const int width = getWidth(), height = getHeight();
    for (const detail::WidgetList::Child& child : children_.children()) {
        Widget& widget = *child.widget;
        // The widget's position is an offset from its aligned place: with x -10, a right-aligned
        // widget 200 wide in a GUI of 800 starts at 590. An expanded one takes the full size.
        detail::WidgetRect rect{widget.x_, widget.y_, width, height};
        if (!(child.flags & ALIGN_EXPAND)) {
            rect.width = widget.getWidth();
            rect.height = widget.getHeight();
            rect.x += alignedStart(child.flags, ALIGN_LEFT, ALIGN_RIGHT, rect.width, width);
            rect.y += alignedStart(child.flags, ALIGN_TOP, ALIGN_BOTTOM, rect.height, height);
        }
        widget.place(rect);
    }
}

void Gui::draw(detail::GuiDrawList& list) {
    arrange();
    children_.draw(list);
}

void Gui::update() {
    takeButtons(App::get()->getMouseButton());
}

// Only the change from no button to some button counts as a press, so a second button pressed
// during a drag does not move the focus. Releasing all buttons ends the grab but keeps the focus.
void Gui::takeButtons(int buttons) {
    if (buttons == 0) {
        mouseGrab_ = false;
    } else if (appButtons_ == 0) {
        // Widgets may have moved or changed size since the last draw, so they are placed again
        // before the hit test.
        arrange();
        Widget* pressed = children_.inputAt(getMouseX(), getMouseY());
        // A press on empty space clears the focus and leaves the mouse free.
        focus_ = pressed ? Ptr<Widget>::of(pressed) : Ptr<Widget>();
        mouseGrab_ = pressed != nullptr;
    }
    appButtons_ = buttons;
    mouseButton_ = buttons;
}

}  // namespace Unigine
