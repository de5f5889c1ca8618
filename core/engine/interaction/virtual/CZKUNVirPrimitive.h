#pragma once

#include "core/engine/interaction/virtual/IZKUNVirPrimitive.h"
#include "platform/engine/Objects.h"
#include "platform/geomodel/CZKIMPolyline.h"

namespace ZKSmartUnigine {

// One engine dynamic object with its own child material of "vir_base". The
// bounds cover every added vertex; the outline holds the positions added in
// mode 4. Without a material the material settings do nothing.
class CZKUNVirPrimitive : public IZKUNVirPrimitive {
public:
    CZKUNVirPrimitive();
    ~CZKUNVirPrimitive() override;
    CZKUNVirPrimitive(const CZKUNVirPrimitive&) = delete;
    CZKUNVirPrimitive& operator=(const CZKUNVirPrimitive&) = delete;

    EZKUNVirObjType GetVirObjType() const override { return DynamicPrimitive; }
    void Update() override {}

    // Another mode is stored and changes nothing else.
    void SetPrimitiveMode(int mode) override;
    // A file that yields no image leaves the texture.
    void SetImage(const std::wstring& path) override;
    void SetTransform(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transform) override;
    int AddVertex(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position, float size,
                  const ZKIM::GeometryPrimitiveResource::CZKIMVector& normal) override;
    int SetVertices(const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& positions,
                    const std::vector<int>& sizes) override;
    // Indices outside the vertices change nothing.
    void SetVertexPosition(int index, const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) override;
    void SetVertexNormal(int index, const ZKIM::GeometryPrimitiveResource::CZKIMVector& normal) override;
    void SetVertexSize(int index, float size) override;
    void Flush() override;
    // 0-2 reach the material; others are stored only.
    void SetCoordMode(int mode) override;
    void SetMaterialGuid(const ZKSmartFormat::SZKFTGuid& guid) override;
    void SetColor(const ZKSmartZkg::SZKLGZkgClr& colour) override;
    void SetSize(float size) override;
    void SetDepthTest(bool on) override;
    void SetVisible(bool visible) override;
    void SetTwoSided(bool on) override;

    int GetPrimitiveMode() const { return primitiveMode_; }
    int GetCoordMode() const { return coordMode_; }
    Unigine::Ptr<Unigine::ObjectDynamic> GetObject() const { return object_; }
    Unigine::Ptr<Unigine::Material> GetMaterial() const { return material_; }

private:
    bool HasVertex(int index) const;
    void SetVertexValues(int index, int attribute, const float* values, int size);

    Unigine::Ptr<Unigine::ObjectDynamic> object_;
    Unigine::Ptr<Unigine::Material> material_;
    Unigine::Math::BoundBox bounds_;
    int primitiveMode_ = 1;
    int coordMode_ = 2;
    ZKIM::GeometryPrimitiveResource::CZKIMPolyline outline_;
};

}  // namespace ZKSmartUnigine
