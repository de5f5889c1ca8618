/*
 * Provides the process-wide director, which creates contexts, converts images, makes meshes and
 * passes commands to the engine console. The instance sits in a function-local static that
 * GetIUNDirector fills on demand and FreeIUNDirector empties. Contexts leave through a raw pointer
 * and belong to the caller, so freeing the director does not destroy them. Wide strings become
 * UTF-8 before they reach the engine.
 */
#include "core/engine/host/director/CZKUNDirector.h"

#include <memory>

#include "core/engine/host/context/CZKUNContext.h"
#include "core/engine/host/director/CZKUNCallback2.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Console.h"
#include "platform/geomodel/CZKIMGeoModelConfig.h"

namespace ZKSmartUnigine {

namespace {

std::unique_ptr<CZKUNDirector>& director() {
    static std::unique_ptr<CZKUNDirector> instance;
    return instance;
}

}  // namespace

IZKUNDirector* GetIUNDirector() {
    if (!director()) {
        // The console is made with the first director, so that what is made
        // after that and adds console commands goes before the console at exit.
        Unigine::Console::get();
        director() = std::make_unique<CZKUNDirector>();
    }
    return director().get();
}

void FreeIUNDirector() {
    // Pointers from earlier GetIUNDirector calls dangle after this; fetch the director again.
    director().reset();
}

CZKUNDirector::CZKUNDirector() {
    // Runs once per director, so again when one is made after FreeIUNDirector.
    ZKIM::CZKIMGeoModelConfig::InitGeoModel();
}

IZKUNContext* CZKUNDirector::CreateContext(IZKUNAppCall* host) {
    auto context = std::make_unique<CZKUNContext>();
    // A context that failed to start is destroyed here by its unique_ptr; release() hands over
    // ownership only after success.
    if (!context->StartOnHost(host)) return nullptr;
    return context.release();
}

bool CZKUNDirector::ConvertImageMipmap(const std::wstring& source, const std::wstring& target) {
    const size_t dot = source.rfind(L'.');
    const size_t slash = source.find_last_of(L"/\\");
    // A dot counts as an extension only after the last slash: "a.b/roof" has none and becomes
    // "a.b/roof-mipmap". For "img/roof.png" the slash is at 3 and the dot at 8, so the image is
    // named "roof" and the output is "img/roof-mipmap.png".
    const bool hasExtension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
    const size_t stemEnd = hasExtension ? dot : source.size();
    const size_t stemBegin = slash == std::wstring::npos ? 0 : slash + 1;
    const std::wstring output =
        !target.empty() ? target : source.substr(0, stemEnd) + L"-mipmap" + source.substr(stemEnd);
    CZKUNImage image(source.substr(stemBegin, stemEnd - stemBegin));
    image.LoadFile(source, true);
    return image.SaveImage(output);
}

CZKUNMesh CZKUNDirector::CreateMesh(const std::wstring& path) {
    if (path.empty()) return CZKUNMesh(Unigine::Mesh::create());
    return CZKUNMesh(Unigine::Mesh::create(CZKTLStrTool::CvtWStrToUtf8(path).c_str()));
}

void CZKUNDirector::AddConsoleCommand(const std::wstring& name, std::function<void(int, char**)> command) {
    if (name.empty()) return;
    const std::string utf8 = CZKTLStrTool::CvtWStrToUtf8(name);
    // The UTF-8 name serves as both text arguments. The callback is allocated with new because the
    // console takes ownership of it.
    Unigine::Console::get()->addCommand(utf8.c_str(), utf8.c_str(),
                                        new CZKUNCallback2<void, int, char**>(std::move(command)));
}

void CZKUNDirector::RemoveConsoleCommand(const std::wstring& name) {
    if (name.empty()) return;
    Unigine::Console::get()->removeCommand(CZKTLStrTool::CvtWStrToUtf8(name).c_str());
}

void CZKUNDirector::RunConsoleCommand(const std::wstring& line) {
    if (line.empty()) return;
    Unigine::Console::get()->run(CZKTLStrTool::CvtWStrToUtf8(line).c_str());
}

void CZKUNDirector::SetConsoleEnabled(bool enabled) {
    Unigine::Console::get()->setActivity(enabled ? 1 : 0);
}

}  // namespace ZKSmartUnigine
