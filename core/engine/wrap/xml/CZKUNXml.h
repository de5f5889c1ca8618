#pragma once

// One node of an engine XML document, with wide texts (UTF-8 in the engine
// and on disk). Copies share the node. Every member is safe on an empty
// wrapper and then does nothing and answers false, 0 or empty; so do index
// arguments outside the children or attributes.
#include <string>
#include <vector>

#include "platform/engine/Xml.h"

namespace ZKSmartUnigine {

class CZKUNXml {
public:
    CZKUNXml() = default;

    bool IsValid() const;
    // Both first take a fresh document (wrappers of the old node keep it).
    bool Parse(const std::wstring& text);
    bool Load(const std::wstring& path);
    bool Save(const std::wstring& path) const;
    void Clear();

    void SetName(const std::wstring& name);
    std::wstring GetName() const;
    std::wstring GetData() const;

    CZKUNXml GetChild(const std::wstring& name) const;
    CZKUNXml GetChild(int index) const;
    // Appends every child of exactly that name, in document order.
    void GetChildAryByName(const std::wstring& name, std::vector<CZKUNXml>& children) const;
    CZKUNXml GetParent() const;
    void ClearChildren();
    bool IsChild(const std::wstring& name) const;
    bool FindChild(const std::wstring& name) const;
    int GetNumChildren() const;
    void AddChild(const CZKUNXml& child);
    void AddChild(const std::wstring& name);
    void RemoveChild(const std::wstring& name);

    bool IsArg(const std::wstring& name) const;
    bool FindArg(const std::wstring& name) const;
    int GetNumArgs() const;
    void SetArgName(int index, const std::wstring& name) const;
    std::wstring GetArgName(int index) const;
    void SetArgValue(int index, const std::wstring& value);
    std::wstring GetArgValue(int index) const;
    bool SetArg(const std::wstring& name, const std::wstring& value);
    // "" for an absent attribute as for an empty one; FindArg tells them apart.
    std::wstring GetArg(const std::wstring& name) const;
    bool RemoveArg(const std::wstring& name);

    // The engine node, for the engine layer's own classes.
    const Unigine::Ptr<Unigine::Xml>& GetXmlPtr() const { return xml_; }

private:
    explicit CZKUNXml(const Unigine::Ptr<Unigine::Xml>& xml);
    bool HasArg(int index) const;

    Unigine::Ptr<Unigine::Xml> xml_;
};

}  // namespace ZKSmartUnigine
