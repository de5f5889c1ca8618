/*
 * Wraps an engine XML pointer behind an interface of wide strings. Names, values and paths are
 * converted to UTF-8 on the way in, and texts from the engine back to wide strings on the way out.
 * A wrapper may hold no element: reads then give an empty string, 0, false or an empty wrapper,
 * and changes do nothing. Parse and Load are the calls that give such a wrapper an element.
 */
#include "core/engine/wrap/xml/CZKUNXml.h"

#include "core/tool/util/CZKTLStrTool.h"

using Unigine::Ptr;
using Unigine::Xml;

namespace ZKSmartUnigine {

namespace {

std::string utf8(const std::wstring& text) { return CZKTLStrTool::CvtWStrToUtf8(text); }
// A null text from the engine becomes an empty string, so the readers below need no check of their
// own.
std::wstring wide(const char* text) { return CZKTLStrTool::CvtUtf8ToWStr(text ? text : ""); }

}  // namespace

CZKUNXml::CZKUNXml(const Ptr<Xml>& xml) : xml_(xml) {}

bool CZKUNXml::IsValid() const { return bool(xml_); }

bool CZKUNXml::Parse(const std::wstring& text) {
    // The element held before is let go even if parsing then fails. After a failure IsValid is
    // still true, so callers must look at the return value.
    xml_ = Xml::create();
    return xml_->parse(utf8(text).c_str()) == 1;
}

bool CZKUNXml::Load(const std::wstring& path) {
    // As in Parse, the new element replaces the old one before the outcome is known.
    xml_ = Xml::create();
    return xml_->load(utf8(path).c_str()) == 1;
}

// An empty wrapper reports false, the same as a failed write.
bool CZKUNXml::Save(const std::wstring& path) const { return xml_ && xml_->save(utf8(path).c_str(), 0) == 1; }

void CZKUNXml::Clear() {
    if (xml_) xml_->clear();
}

void CZKUNXml::SetName(const std::wstring& name) {
    if (xml_) xml_->setName(utf8(name).c_str());
}

std::wstring CZKUNXml::GetName() const { return xml_ ? wide(xml_->getName()) : std::wstring(); }

std::wstring CZKUNXml::GetData() const { return xml_ ? wide(xml_->getData()) : std::wstring(); }

CZKUNXml CZKUNXml::GetChild(const std::wstring& name) const {
    if (!xml_) return CZKUNXml();
    const std::string key = utf8(name);
    // The name is looked up first, so a missing child gives an empty wrapper and getChild is only
    // asked for a name that exists.
    if (xml_->findChild(key.c_str()) < 0) return CZKUNXml();
    return CZKUNXml(xml_->getChild(key.c_str()));
}

CZKUNXml CZKUNXml::GetChild(int index) const {
    // GetNumChildren is 0 for an empty wrapper, so this range test also keeps a null xml_ from
    // being used below.
    if (index < 0 || index >= GetNumChildren()) return CZKUNXml();
    return CZKUNXml(xml_->getChild(index));
}

// Appends the direct children of that name in document order. The vector is not cleared, so
// results from several calls can be gathered in it.
void CZKUNXml::GetChildAryByName(const std::wstring& name, std::vector<CZKUNXml>& children) const {
    for (int i = 0; i < GetNumChildren(); ++i) {
        CZKUNXml child = GetChild(i);
        if (child.GetName() == name) children.push_back(child);
    }
}

CZKUNXml CZKUNXml::GetParent() const { return xml_ ? CZKUNXml(xml_->getParent()) : CZKUNXml(); }

void CZKUNXml::ClearChildren() {
    if (xml_) xml_->clearChildren();
}

bool CZKUNXml::IsChild(const std::wstring& name) const { return xml_ && xml_->isChild(utf8(name).c_str()) == 1; }

// findChild gives an index, and 0 is a hit; only a negative result means not found.
bool CZKUNXml::FindChild(const std::wstring& name) const { return xml_ && xml_->findChild(utf8(name).c_str()) >= 0; }

int CZKUNXml::GetNumChildren() const { return xml_ ? xml_->getNumChildren() : 0; }

void CZKUNXml::AddChild(const CZKUNXml& child) {
    // Both wrappers must hold an element, otherwise nothing is added.
    if (xml_ && child.xml_) xml_->addChild(child.xml_);
}

void CZKUNXml::AddChild(const std::wstring& name) {
    if (xml_) xml_->addChild(utf8(name).c_str(), 0);
}

void CZKUNXml::RemoveChild(const std::wstring& name) {
    const CZKUNXml child = GetChild(name);
    // A valid child can only come from a non-null xml_, so this one test covers both pointers.
    if (child.IsValid()) xml_->removeChild(child.xml_);
}

bool CZKUNXml::IsArg(const std::wstring& name) const { return xml_ && xml_->isArg(utf8(name).c_str()) == 1; }

bool CZKUNXml::FindArg(const std::wstring& name) const { return xml_ && xml_->findArg(utf8(name).c_str()) >= 0; }

int CZKUNXml::GetNumArgs() const { return xml_ ? xml_->getNumArgs() : 0; }

// Guards every access by index. With no element the count is 0 and any index is refused, so
// callers may use xml_ directly after it returns true.
bool CZKUNXml::HasArg(int index) const { return index >= 0 && index < GetNumArgs(); }

void CZKUNXml::SetArgName(int index, const std::wstring& name) const {
    if (HasArg(index)) xml_->setArgName(index, utf8(name).c_str());
}

std::wstring CZKUNXml::GetArgName(int index) const { return HasArg(index) ? wide(xml_->getArgName(index)) : L""; }

void CZKUNXml::SetArgValue(int index, const std::wstring& value) {
    // An index out of range is ignored without notice, unlike SetArg, which reports whether it
    // succeeded.
    if (HasArg(index)) xml_->setArgValue(index, utf8(value).c_str());
}

std::wstring CZKUNXml::GetArgValue(int index) const {
    // An empty result can mean a bad index or an empty value; HasArg tells them apart.
    return HasArg(index) ? wide(xml_->getArgValue(index)) : L"";
}

bool CZKUNXml::SetArg(const std::wstring& name, const std::wstring& value) {
    return xml_ && xml_->setArg(utf8(name).c_str(), utf8(value).c_str()) == 1;
}

std::wstring CZKUNXml::GetArg(const std::wstring& name) const {
    return xml_ ? wide(xml_->getArg(utf8(name).c_str())) : std::wstring();
}

bool CZKUNXml::RemoveArg(const std::wstring& name) { return xml_ && xml_->removeArg(utf8(name).c_str()) == 1; }

}  // namespace ZKSmartUnigine
