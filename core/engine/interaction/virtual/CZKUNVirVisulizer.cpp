/*
 * Keeps lists of debug shapes and draws them all again on each Update, because what the engine
 * visualizer is given lasts for one frame. The add methods only store an entry and return its
 * index; nothing is drawn until the next Update. Colours stay in byte form in the entries and are
 * converted as each shape is drawn. Entries remain until Clear, and only texts can be changed
 * after they are added.
 */
#include "core/engine/interaction/virtual/CZKUNVirVisulizer.h"

#include "core/engine/interaction/virtual/ColorValues.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"
#include "platform/engine/Render.h"

using Unigine::Math::dvec3;
using Unigine::Math::vec3;
using ZKSmartZkg::SZKLGZkgClr;

namespace ZKSmartUnigine {

void CZKUNVirVisulizer::Update() {
    Unigine::Visualizer* visualizer = Unigine::Visualizer::get();
    visualizer->setEnabled(1);
    for (const ScreenRect& r : screenRects_) {
        const vec3 corners[] = {vec3(r.left, r.top, 0), vec3(r.right, r.top, 0), vec3(r.right, r.bottom, 0),
                                vec3(r.left, r.bottom, 0)};
        // The modulo joins the last corner to the first: i = 3 draws from corner 3 to corner 0.
        for (int i = 0; i < 4; ++i) visualizer->renderLine2D(corners[i], corners[(i + 1) % 4], CvtColorToVec4(r.colour));
    }
    for (const Polyline& line : polylines_) {
        const auto& points = line.polyline.GetPoints();
        // Starting at 1 joins each point to the one before it, so an empty or one-point polyline
        // draws nothing.
        for (size_t i = 1; i < points.size(); ++i)
            visualizer->renderLine3D(CvtPositionToDVec3(points[i - 1]), CvtPositionToDVec3(points[i]),
                                     CvtColorToVec4(line.colour));
        // A closed polyline of four points gets a fourth segment here, after the three above.
        if (line.polyline.GetClosedFlag() && points.size() > 1)
            visualizer->renderLine3D(CvtPositionToDVec3(points.front()), CvtPositionToDVec3(points.back()),
                                     CvtColorToVec4(line.colour));
    }
    for (const Sphere& sphere : spheres_)
        visualizer->renderSphere(sphere.radius, Unigine::Math::translate(CvtPositionToDVec3(sphere.centre)),
                                 CvtColorToVec4(sphere.colour));
    // The box is passed untransformed beside its matrix, so a rotated box keeps its edges along
    // its own axes.
    for (const Box& box : boxes_)
        visualizer->renderBoundBox(
            Unigine::Math::BoundBox(CvtPositionToVec3(box.box.LowPt()), CvtPositionToVec3(box.box.HighPt())),
            CvtTransfToDMat4(box.transform), CvtColorToVec4(box.colour));
    for (const ObjectBox& entry : objectBoxes_) {
        // The lookup runs on each update, so an object that appears later under this name gets its
        // box, and one that moves is followed.
        const auto node = Unigine::Editor::get()->getNodeByName(CZKTLStrTool::CvtWStrToUtf8(entry.guid.GetText()).c_str());
        const auto object = Unigine::Object::cast(node);
        // A node that is not an object casts to null and is skipped.
        if (object)
            visualizer->renderBoundBox(object->getBoundBox(), object->getWorldTransform(), CvtColorToVec4(entry.colour));
    }
    for (const Text& text : texts_)
        visualizer->renderMessage3D(CvtPositionToDVec3(text.position), vec3(0, 0, 0),
                                    CZKTLStrTool::CvtWStrToUtf8(text.text).c_str(), CvtColorToVec4(text.colour), 1);
}

int CZKUNVirVisulizer::AddScreenRect(float left, float top, float right, float bottom, const SZKLGZkgClr& colour) {
    return Append(screenRects_, ScreenRect{left, top, right, bottom, colour});
}

int CZKUNVirVisulizer::AddPolyline(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline& polyline,
                                   const SZKLGZkgClr& colour) {
    return Append(polylines_, Polyline{polyline, colour});
}

int CZKUNVirVisulizer::AddSphere(const CZKIMPosition& centre, float radius, const SZKLGZkgClr& colour) {
    return Append(spheres_, Sphere{centre, radius, colour});
}

int CZKUNVirVisulizer::AddBox(const CZKIMBoundingBox& box, const CZKIMTransf& transform, const SZKLGZkgClr& colour) {
    return Append(boxes_, Box{box, transform, colour});
}

int CZKUNVirVisulizer::AddObjectBox(const ZKSmartFormat::SZKFTGuid& guid, const SZKLGZkgClr& colour) {
    return Append(objectBoxes_, ObjectBox{guid, colour});
}

int CZKUNVirVisulizer::AddText(const std::wstring& text, const CZKIMPosition& position, const SZKLGZkgClr& colour) {
    return Append(texts_, Text{text, position, colour});
}

void CZKUNVirVisulizer::SetTextPosition(int index, const CZKIMPosition& position) {
    // The check comes before the cast, since a negative index would turn into a huge size_t.
    if (HasText(index)) texts_[size_t(index)].position = position;
}

void CZKUNVirVisulizer::SetText(int index, const std::wstring& text) {
    if (HasText(index)) texts_[size_t(index)].text = text;
}

void CZKUNVirVisulizer::Clear() {
    screenRects_.clear();
    polylines_.clear();
    spheres_.clear();
    boxes_.clear();
    objectBoxes_.clear();
    texts_.clear();
}

}  // namespace ZKSmartUnigine
