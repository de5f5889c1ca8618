/*
 * Reads one node of the I3S tree and finds the files that belong to it. LoadNode comes first,
 * since the other queries read the index document it parses; LoadFeatureData then parses the
 * feature documents and the shared resource and reports the binary files still to be fetched.
 * Hrefs are resolved against the node's own path, and the layer turns the results into local file
 * paths. A node owns its children but merely points to its parent and layer, which must outlive
 * it.
 */
#include "core/tool/formats/i3s/CZKTLI3sNode.h"

#include <algorithm>
#include <utility>

#include "core/tool/formats/i3s/CZKTLI3sLayer.h"
#include "core/tool/formats/i3s/detail/I3sHref.h"
#include "core/tool/formats/i3s/detail/I3sMaterial.h"

namespace ZKSmartTool {
namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

constexpr wchar_t kNodeFileName[] = L"/3dNodeIndexDocument.json";
constexpr wchar_t kSharedResourceFileName[] = L"/sharedResource.json";
constexpr wchar_t kTexturePrefix[] = L"/textureDefinitions/";
constexpr wchar_t kMaterialPrefix[] = L"/materialDefinitions/";

// The texture file of a definition: the first image href whose encoding is JPEG or PNG.
bool textureFile(const CZKTLJson& definition, const std::wstring& sharedFolder, std::wstring& file)
{
    const CZKTLJson encodings = definition[L"encoding"];
    if (!encodings.IsArray() || encodings.GetArySize() == 0)
        return false;
    const CZKTLJson images = definition[L"images"];
    for (unsigned long long i = 0; i < images.GetArySize(); ++i) {
        const CZKTLJson hrefs = images[i][L"href"];
        // Encodings and hrefs are matched by position, and the shorter list sets the limit. With
        // encodings {"image/png", "image/jpeg"} and a single href, just the PNG pair is looked at.
        const unsigned long long pairs = std::min(hrefs.GetArySize(), encodings.GetArySize());
        for (unsigned long long k = 0; k < pairs; ++k) {
            const std::wstring encoding = encodings[k].AsStr();
            const std::wstring extension = encoding == L"image/jpeg" ? L".jpg"
                                           : encoding == L"image/png" ? L".png"
                                                                      : L"";
            const std::wstring href = hrefs[k].AsStr();
            // An unsupported encoding, an empty href or one that does not resolve just moves the
            // search on to the next pair, then to the next image.
            if (!extension.empty() && !href.empty() && i3s::resolveHref(href, L"", sharedFolder, file)) {
                file += extension;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

CZKTLI3sNode::CZKTLI3sNode(CZKTLI3sLayer* layer, CZKTLI3sNode* parent, std::wstring nodePath)
    : m_layer(layer), m_nodePath(std::move(nodePath)), m_parent(parent)
{
}

CZKTLI3sNode::~CZKTLI3sNode()
{
    m_children.clear();
}

std::wstring CZKTLI3sNode::GetNodeFile() const
{
    return m_nodePath + kNodeFileName;
}

bool CZKTLI3sNode::IsLoaded() const
{
    return !m_nodeDoc.IsEmpty();
}

bool CZKTLI3sNode::HasGeometry() const
{
    const CZKTLJson& doc = m_nodeDoc;
    return doc[L"geometryData"].GetArySize() > 0;
}

IZKTLI3sNode* CZKTLI3sNode::GetParent() const
{
    return m_parent;
}

IZKTLI3sLayer* CZKTLI3sNode::GetLayer() const
{
    return m_layer;
}

// Creates the children on the first call with create set and returns the same objects afterwards.
// They remain owned by this node and are not loaded yet, so the caller runs LoadNode on each. With
// create false, a node not yet expanded gives an empty list.
std::vector<IZKTLI3sNode*> CZKTLI3sNode::GetSubNodeAry(bool create)
{
    if (m_children.empty() && create) {
        const CZKTLJson& doc = m_nodeDoc;
        for (const std::wstring& path : hrefNames(doc[L"children"], L""))
            m_children.push_back(std::make_unique<CZKTLI3sNode>(m_layer, this, path));
    }
    std::vector<IZKTLI3sNode*> children;
    for (const auto& child : m_children)
        children.push_back(child.get());
    return children;
}

std::wstring CZKTLI3sNode::GetId() const
{
    const CZKTLJson& doc = m_nodeDoc;
    return doc[L"id"].AsStr();
}

std::int32_t CZKTLI3sNode::GetLevel() const
{
    const CZKTLJson& doc = m_nodeDoc;
    return doc[L"level"].AsInt();
}

// Considers the maxScreenThreshold metric alone; the first match wins. 0.0 means that no such
// entry exists, or that its error really is 0.
double CZKTLI3sNode::GetLodThreshold() const
{
    const CZKTLJson& doc = m_nodeDoc;
    const CZKTLJson selections = doc[L"lodSelection"];
    for (unsigned long long i = 0; i < selections.GetArySize(); ++i) {
        if (selections[i][L"metricType"].AsStr() == L"maxScreenThreshold")
            return selections[i][L"maxError"].AsDouble();
    }
    return 0.0;
}

// False has two meanings: the document could not be read, or the bounding sphere has no radius. In
// the second case, as with an mbs of {x, y, z, 0} or none at all, the document stays in place and
// IsLoaded still returns true.
bool CZKTLI3sNode::LoadNode()
{
    m_nodeDoc.Clear();
    CZKTLJson::FileParse(m_layer->GetFilePath(GetNodeFile()), m_nodeDoc);
    if (m_nodeDoc.IsEmpty())
        return false;
    // Reset first, so that a document without a valid four-element mbs does not keep the sphere of
    // an earlier load.
    m_mbsCenter = CZKIMPosition();
    m_mbsRadius = 0.0;
    const CZKTLJson& doc = m_nodeDoc;
    const CZKTLJson mbs = doc[L"mbs"];
    if (mbs.IsArray() && mbs.GetArySize() == 4) {
        m_mbsCenter = CZKIMPosition(mbs[0].AsDouble(), mbs[1].AsDouble(), mbs[2].AsDouble());
        // A radius that is not a number counts as non-zero.
        m_mbsRadius = mbs[3].IsNumber() ? mbs[3].AsDouble() : 1.0;
    }
    return m_mbsRadius != 0.0;
}

// Appends to names without clearing it, and always returns true. It lists the JSON files, that is
// feature data and shared resource; geometry and textures are reported by LoadFeatureData.
bool CZKTLI3sNode::GetResFileAry(std::vector<std::wstring>& names) const
{
    const CZKTLJson& doc = m_nodeDoc;
    for (const std::wstring& name : hrefNames(doc[L"featureData"], L".json"))
        names.push_back(name);
    std::wstring shared;
    const std::wstring href = doc[L"sharedResource"][L"href"].AsStr();
    if (!href.empty() && i3s::resolveHref(href, kSharedResourceFileName, m_nodePath, shared))
        names.push_back(shared);
    return true;
}

// Appends the geometry files, then the textures. At least one feature document must parse,
// otherwise it returns false with names untouched; a missing shared resource is no failure.
bool CZKTLI3sNode::LoadFeatureData(std::vector<std::wstring>& names)
{
    const CZKTLJson& doc = m_nodeDoc;
    m_featureDocs.clear();
    for (const std::wstring& name : hrefNames(doc[L"featureData"], L".json")) {
        CZKTLJson featureDoc;
        CZKTLJson::FileParse(m_layer->GetFilePath(name), featureDoc);
        if (!featureDoc.IsEmpty())
            m_featureDocs.push_back(std::move(featureDoc));
    }
    if (m_featureDocs.empty())
        return false;

    for (const std::wstring& name : hrefNames(doc[L"geometryData"], L".bin"))
        names.push_back(name);

    // Cleared before the href is checked, so that a node without a shared resource keeps no
    // definitions from an earlier call.
    m_sharedDoc.Clear();
    m_textures.clear();
    m_materials.clear();
    const std::wstring href = doc[L"sharedResource"][L"href"].AsStr();
    std::wstring sharedFolder;
    std::wstring sharedFile;
    // The same href is resolved twice: without a suffix it gives the folder against which texture
    // hrefs are resolved, with the suffix the JSON file itself.
    if (!href.empty() && i3s::resolveHref(href, L"", m_nodePath, sharedFolder) &&
        i3s::resolveHref(href, kSharedResourceFileName, m_nodePath, sharedFile)) {
        CZKTLJson::FileParse(m_layer->GetFilePath(sharedFile), m_sharedDoc);
        loadTextures(sharedFolder);
        loadMaterials();
        // The map is keyed by definition, so two definitions that share an image add its name
        // twice.
        for (const auto& texture : m_textures)
            names.push_back(texture.second);
    }
    return true;
}

// Entries with an empty or unresolvable href are dropped, so positions in the result need not
// match those in the array. The suffix completes the file name: ".json" for features, ".bin" for
// geometry, nothing for child folders.
std::vector<std::wstring> CZKTLI3sNode::hrefNames(const CZKTLJson& array, const std::wstring& suffix) const
{
    std::vector<std::wstring> names;
    for (unsigned long long i = 0; i < array.GetArySize(); ++i) {
        const std::wstring href = array[i][L"href"].AsStr();
        std::wstring name;
        if (!href.empty() && i3s::resolveHref(href, suffix, m_nodePath, name))
            names.push_back(name);
    }
    return names;
}

void CZKTLI3sNode::loadTextures(const std::wstring& sharedFolder)
{
    const CZKTLJson& shared = m_sharedDoc;
    const CZKTLJson definitions = shared[L"textureDefinitions"];
    std::vector<std::wstring> keys;
    definitions.GetObjKeyAry(keys);
    for (const std::wstring& key : keys) {
        std::wstring file;
        // The stored key includes the prefix: definition "a" is found under
        // "/textureDefinitions/a". A definition without a usable JPEG or PNG gets no entry, so a
        // lookup must allow for a miss.
        if (textureFile(definitions[key], sharedFolder, file))
            m_textures[kTexturePrefix + key] = file;
    }
}

// Needs m_sharedDoc to be parsed already. Unlike textures, every material definition gets an
// entry, again under its prefixed key.
void CZKTLI3sNode::loadMaterials()
{
    const CZKTLJson& shared = m_sharedDoc;
    const CZKTLJson definitions = shared[L"materialDefinitions"];
    std::vector<std::wstring> keys;
    definitions.GetObjKeyAry(keys);
    for (const std::wstring& key : keys)
        m_materials[kMaterialPrefix + key] = i3s::materialFromDefinition(definitions[key]);
}

}  // namespace ZKSmartTool
