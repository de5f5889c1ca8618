#include "plugins/engine/widget/CViewport.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

#include "core/engine/api/IZKUNApp.h"

namespace QORA {
namespace UNIGINE {

namespace {

// On Linux the engine renders through OpenGL from EGL.
constexpr const char* kVideoApi = "opengl";
// Windows of the engine's own interface keep the keys held when they take the focus.
constexpr const char* kInterfaceWindowName = "interface window";

}  // namespace

void CViewport::PressButton(int bit) {
    if (!m_app) return;
    m_redraw = true;
    m_buttons |= bit;
    m_app->ButtonPress(bit);
}

// A release of a button that is not down is dropped.
void CViewport::ReleaseButton(int bit) {
    if (!m_app || !(m_buttons & bit)) return;
    m_redraw = true;
    m_released |= bit;
    m_app->ButtonRelease(bit);
}

void CViewport::LeftButtonPress(QMouseEvent*) {
    PressButton(kButtonLeft);
}

void CViewport::LeftButtonRelease(QMouseEvent*) {
    ReleaseButton(kButtonLeft);
}

void CViewport::RightButtonPress(QMouseEvent*) {
    PressButton(kButtonRight);
}

void CViewport::RightButtonRelease(QMouseEvent*) {
    ReleaseButton(kButtonRight);
}

void CViewport::MiddleButtonPress(QMouseEvent*) {
    PressButton(kButtonMiddle);
}

void CViewport::MiddleButtonRelease(QMouseEvent*) {
    ReleaseButton(kButtonMiddle);
}

// The double-click bit lasts one frame; the left button counts as released.
void CViewport::DoubleClick(QMouseEvent*) {
    if (!m_app) return;
    m_redraw = true;
    m_buttons |= kButtonDouble;
    m_released |= kButtonLeft;
    m_app->ButtonPress(kButtonDouble);
}

void CViewport::MouseMove(int, const QPoint& pos) {
    if (pos.x() != m_mouseX || pos.y() != m_mouseY) m_redraw = true;
    m_mouseX = pos.x();
    m_mouseY = pos.y();
}

void CViewport::Wheel(int orientation, int delta) {
    m_axes[orientation == Qt::Horizontal ? 0 : 1] += delta / 120;
    m_redraw = true;
}

void CViewport::Resize(QResizeEvent*) {
    if (!m_app || !m_widget) return;
    m_redraw = true;
    m_width = m_widget->width();
    m_height = m_widget->height();
    m_app->ResizeWindow();
}

void CViewport::KeyPress(int engineKey, const QString& text) {
    if (!m_app) return;
    m_redraw = true;
    if (IsKey(engineKey)) m_keys[size_t(engineKey)] = 1;
    if (engineKey >= EngineKey::Escape && engineKey <= EngineKey::F12)
        m_app->KeyPressUnicode(unsigned(engineKey));
    else
        m_app->KeyPressUnicode(text.isEmpty() ? 0u : text.at(0).unicode());
    if (engineKey != 0) m_app->KeyPress(unsigned(engineKey));
}

void CViewport::KeyRelease(int engineKey) {
    if (!m_app) return;
    m_redraw = true;
    if (IsKey(engineKey)) m_keys[size_t(engineKey)] = 0;
    if (engineKey != 0) m_app->KeyRelease(unsigned(engineKey));
}

void CViewport::FocusIn(QFocusEvent*) {}

// Keys held when the focus goes to another window of the program would never
// see their release.
void CViewport::FocusOut(QWindow* newFocusWindow) {
    if (!m_app || !newFocusWindow || newFocusWindow->objectName() == QLatin1String(kInterfaceWindowName)) return;
    for (int key = 0; key < EngineKey::Count; ++key) {
        if (!m_keys[size_t(key)]) continue;
        m_keys[size_t(key)] = 0;
        m_app->KeyRelease(unsigned(key));
    }
}

// The update always runs (it brings in what loaded meanwhile); the picture
// is drawn after input, after a change the engine sees, and at least once
// every kRefreshMs.
void CViewport::Frame() {
    if (!m_app) return;
    m_buttons &= ~m_released;
    m_released = 0;
    m_drewLastFrame = false;
    if (m_app->IsInitialized()) {
        DoUpdate();
        const bool refreshDue = !m_sinceDrawn.isValid() || m_sinceDrawn.hasExpired(kRefreshMs);
        if (m_redraw || refreshDue || m_app->PictureMayHaveChanged()) {
            DoRender();
            DoSwap();
            m_drewLastFrame = true;
            ++m_framesDrawn;
            m_sinceDrawn.start();
        }
        m_redraw = false;
    }
    m_axes = {};
    if (m_buttons & kButtonDouble) {
        m_buttons &= ~kButtonDouble;
        m_app->ButtonRelease(kButtonDouble);
    }
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) PollModifiers();
}

bool CViewport::IsIdle() const {
    if (m_redraw || m_drewLastFrame || m_buttons) return false;
    for (const int state : m_keys)
        if (state) return false;
    return true;
}

// Modifier presses that reach another window are seen all the same.
void CViewport::PollModifiers() {
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    const struct {
        Qt::KeyboardModifier modifier;
        int key;
    } modifierKeys[] = {
        {Qt::ShiftModifier, EngineKey::Shift}, {Qt::AltModifier, EngineKey::Alt}, {Qt::ControlModifier, EngineKey::Ctrl}};
    for (const auto& entry : modifierKeys) {
        const bool down = modifiers.testFlag(entry.modifier);
        m_keys[size_t(entry.key)] = down ? 1 : 0;
        if (down)
            m_app->KeyPress(unsigned(entry.key));
        else
            m_app->KeyRelease(unsigned(entry.key));
    }
}

void* CViewport::GetHandle() {
    return m_widget ? reinterpret_cast<void*>(m_widget->winId()) : nullptr;
}

const char* CViewport::GetVideoApi() {
    return kVideoApi;
}

int CViewport::SetPosition(int x, int y) {
    if (!m_widget) return 0;
    if (QWidget* parent = m_widget->parentWidget())
        parent->move(m_widget->mapFromParent(QPoint(x, y)));
    else
        m_widget->move(m_widget->mapFromGlobal(QPoint(x, y)));
    return 0;
}

int CViewport::GetPositionX() {
    return m_widget ? m_widget->mapToGlobal(QPoint(0, 0)).x() : 0;
}

int CViewport::GetPositionY() {
    return m_widget ? m_widget->mapToGlobal(QPoint(0, 0)).y() : 0;
}

// The video mode follows the widget, which its window's owner has placed: the
// engine's size stands only for a widget that has none yet.
int CViewport::SetVideoMode(int width, int height, int flags, int) {
    m_flags = flags;
    const bool sized = m_widget && !m_widget->size().isEmpty();
    m_width = sized ? m_widget->width() : width;
    m_height = sized ? m_widget->height() : height;
    if (!m_widget) return 0;
    QCoreApplication::processEvents();
    return m_app ? m_app->CreateContext() : 0;
}

int CViewport::RestoreVideoMode() {
    return m_app ? m_app->DestroyContext() : 0;
}

// The display's gamma ramp is shared by every program on it; the engine's
// request is answered as done and the display is left alone.
int CViewport::SetGamma(float) {
    return 1;
}

void CViewport::SetMouse(int x, int y) {
    m_mouseX = x;
    m_mouseY = y;
    if (m_widget) QCursor::setPos(m_widget->mapToGlobal(QPoint(x, y)));
}

void CViewport::SetMouseGrab(int grab) {
    if (grab == m_mouseGrab) return;
    m_mouseGrab = grab;
    if (!m_widget) return;
    if (grab)
        m_widget->grabMouse();
    else
        m_widget->releaseMouse();
}

void CViewport::SetMouseShow(int show) {
    if (show == m_mouseShow) return;
    m_mouseShow = show;
    if (m_widget) m_widget->setCursor(show ? Qt::ArrowCursor : Qt::BlankCursor);
}

void CViewport::SetMouseAxis(int axis, int value) {
    if (IsAxis(axis)) m_axes[size_t(axis)] = value;
}

int CViewport::GetMouseAxis(int axis) {
    return IsAxis(axis) ? m_axes[size_t(axis)] : 0;
}

int CViewport::ClearMouseAxis(int axis) {
    if (!IsAxis(axis)) return 0;
    const int value = m_axes[size_t(axis)];
    m_axes[size_t(axis)] = 0;
    return value;
}

int CViewport::ClearMouseButtonState(int buttons) {
    const int state = GetMouseButtonState(buttons);
    m_buttons &= ~buttons;
    return state;
}

void CViewport::SetKeyState(int key, int state) {
    if (IsKey(key)) m_keys[size_t(key)] = state;
}

int CViewport::GetKeyState(int key) {
    return IsKey(key) ? m_keys[size_t(key)] : 0;
}

int CViewport::ClearKeyState(int key) {
    if (!IsKey(key)) return 0;
    const int state = m_keys[size_t(key)];
    m_keys[size_t(key)] = 0;
    return state;
}

void CViewport::SetClipboard(const char* utf8) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8 ? utf8 : ""));
}

const char* CViewport::GetClipboard() {
    return m_clipboard.Set(QGuiApplication::clipboard()->text().toStdString());
}

void CViewport::DoUpdate() {
    if (m_app) m_app->Update();
}

void CViewport::DoRender() {
    if (m_app) m_app->Render();
}

void CViewport::DoSwap() {
    if (!m_app) return;
    m_app->Swap();
    m_app->SwapWindow();
}

void CViewport::Exit() {
    if (m_widget) m_widget->close();
}

}  // namespace UNIGINE
}  // namespace QORA
