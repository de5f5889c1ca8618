/*
 * Draws GUI widgets, world texts, skinned meshes and particles into images and reads single pixels
 * back. World objects go through the fixture's render with a camera on the z axis, the screen GUI
 * through App::render and getFrame. Items are coloured pure red, green or blue, so one full
 * channel tells which of them covers a pixel, and a pixel that nothing covers is transparent
 * black. An object is disabled once it is checked, so that it does not show up in the images taken
 * for the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/App.h"
#include "platform/engine/Gui.h"
#include "platform/engine/tests/RenderFixture.h"

using namespace Unigine;
using Math::dvec3;
using Math::vec3;
using Math::vec4;

namespace {

// A canvas polygon over the rectangle, clockwise on screen.
int addRectangle(WidgetCanvas& canvas, float x0, float y0, float x1, float y1, const vec4& color) {
    // Screen y runs downward, so this corner order is clockwise, which is the front of a canvas
    // polygon. The reverse order would make it a back face.
    const int id = canvas.addPolygon();
    for (const vec3& p : {vec3(x0, y0, 0), vec3(x1, y0, 0), vec3(x1, y1, 0), vec3(x0, y1, 0)})
        canvas.addPolygonPoint(id, p);
    canvas.setPolygonColor(id, color);
    return id;
}

// Pixels of the row whose red, green or blue channel is full, as "r", "g", "b" or ".".
std::string channels(const Image& image, int y) {
    // One character per column, so the index into the string is x. Red is tested before green and
    // green before blue, so white reads as 'r', and a half-covered edge pixel reads as '.'.
    std::string row;
    for (int x = 0; x < image.getWidth(); ++x) {
        const Image::Pixel p = image.get2D(x, y);
        row += p.i[0] == 255 ? 'r' : p.i[1] == 255 ? 'g' : p.i[2] == 255 ? 'b' : '.';
    }
    return row;
}

}  // namespace

using EngineGuiPixels = RenderTest;

TEST_F(EngineGuiPixels, AnObjectGuiShowsItsCanvasOnItsQuadAndFacesTheCameraAsABillboard) {
    const auto object = ObjectGui::create(2.0f, 2.0f);
    // The GUI gets as many pixels as the image has, spread over the whole quad, so the two halves
    // of the canvas become the two halves of the quad.
    object->setScreenSize(SIZE, SIZE);
    object->setBackground(0);
    object->release();
    const auto canvas = WidgetCanvas::create(object->getGui());
    addRectangle(*canvas, 0, 0, SIZE / 2, SIZE, vec4(1, 0, 0, 1));
    addRectangle(*canvas, SIZE / 2, 0, SIZE, SIZE, vec4(0, 1, 0, 1));
    object->getGui()->addChild(canvas, Gui::ALIGN_EXPAND);

    // Side 2 at distance 5 under 60 degrees spans about 22 of the 64 pixels: red left, green right.
    Ptr<Image> image = render(cameraFromZ());
    // The quad reaches about 11 pixels from the centre, so 6 pixels aside lies well inside it and
    // 14 pixels up lies outside.
    EXPECT_EQ(rgba(pixel(image, SIZE / 2 - 6, SIZE / 2)), "255,0,0,255");
    EXPECT_EQ(rgba(pixel(image, SIZE / 2 + 6, SIZE / 2)), "0,255,0,255");
    EXPECT_EQ(rgba(pixel(image, SIZE / 2, SIZE / 2 - 14)), "0,0,0,0");

    // Turned away, only its back faces the camera; a billboard turns back to it.
    object->setWorldRotation(Math::quat(vec3(0, 1, 0), 180.0f), 0);
    EXPECT_EQ(rgba(pixel(render(cameraFromZ()), SIZE / 2 - 6, SIZE / 2)), "0,0,0,0");
    object->setBillboard(1);
    image = render(cameraFromZ());
    // Red must be on the left again: the billboard shows its front, not a mirrored back.
    EXPECT_EQ(rgba(pixel(image, SIZE / 2 - 6, SIZE / 2)), "255,0,0,255");
    EXPECT_EQ(rgba(pixel(image, SIZE / 2 + 6, SIZE / 2)), "0,255,0,255");
}

TEST_F(EngineGuiPixels, TheScreenGuiDrawsOverTheFrameWithChineseTextInTheFallbackFont) {
    App* app = App::get();
    // Makes the frame and the screen GUI SIZE by SIZE, which the pixel positions below count on.
    app->setVideoMode(SIZE, SIZE, 0, 0);
    const Ptr<Gui> gui = Gui::get();
    const auto canvas = WidgetCanvas::create(gui);
    canvas->setWidth(16);
    canvas->setHeight(16);
    addRectangle(*canvas, 0, 0, 16, 8, vec4(0, 0, 1, 1));
    const int back = addRectangle(*canvas, 0, 8, 16, 16, vec4(1, 0, 0, 1));
    // The rectangle came with clockwise points. They are replaced by the same corners in the
    // opposite order, while the id and the colour stay.
    canvas->clearPolygonPoints(back);
    for (const vec3& p : {vec3(0, 16, 0), vec3(16, 16, 0), vec3(16, 8, 0), vec3(0, 8, 0)})
        canvas->addPolygonPoint(back, p);  // counter-clockwise: a back face
    const auto label = WidgetLabel::create(gui, "\u5efa\u7b51");
    label->setFontSize(20);
    label->setFontColor(vec4(0, 1, 0, 1));
    gui->addChild(canvas, Gui::ALIGN_RIGHT | Gui::ALIGN_TOP);
    gui->addChild(label, Gui::ALIGN_LEFT | Gui::ALIGN_BOTTOM);

    // Dark pixels that cover the frame: the outline's, around the glyphs.
    const auto outlinePixels = [&](const Image& image) {
        int dark = 0;
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x) {
                const Image::Pixel p = image.get2D(x, y);
                dark += p.i[0] == 0 && p.i[1] == 0 && p.i[2] == 0 && p.i[3] > 128;
            }
        return dark;
    };
    label->setFontOutline(1);
    app->render();
    const Ptr<Image> outlined = Image::create();
    ASSERT_TRUE(app->getFrame(outlined));
    EXPECT_GT(outlinePixels(*outlined), 10);
    // The same label without its outline must have no such pixel, which shows that the dark ones
    // came from the outline and not from the glyphs.
    label->setFontOutline(0);
    app->render();
    const Ptr<Image> frame = Image::create();
    ASSERT_TRUE(app->getFrame(frame));
    EXPECT_EQ(outlinePixels(*frame), 0);
    // The screen GUI outlives the test, so its widgets are taken off again. The checks below read
    // the saved frame.
    gui->removeChild(canvas);
    gui->removeChild(label);
    // The canvas fills the last 16 columns and the top 16 rows: blue in rows 0 to 7, the back face
    // in rows 8 to 15. SIZE - 17 is the first column to its left.
    EXPECT_EQ(rgba(frame->get2D(SIZE - 8, 4)), "0,0,255,255");
    EXPECT_EQ(rgba(frame->get2D(SIZE - 8, 12)), "0,0,0,0") << "back faces are not drawn";
    EXPECT_EQ(rgba(frame->get2D(SIZE - 17, 4)), "0,0,0,0");
    // Both glyphs leave ink in their own half of the label, within its box.
    const int width = label->getWidth(), height = label->getHeight();
    int inked[2] = {0, 0};
    // The label sits at the bottom left, so its box is the last height rows and the first width
    // columns.
    for (int y = SIZE - height; y < SIZE; ++y) {
        const std::string row = channels(*frame, y);
        // 2 * x / width is 0 in the left half and 1 in the right: with a width of 40, x = 19 gives
        // 0 and x = 20 gives 1.
        for (int x = 0; x < width; ++x) inked[2 * x / width] += row[size_t(x)] == 'g';
    }
    EXPECT_GT(inked[0], 10);
    EXPECT_GT(inked[1], 10);
    for (int y = 0; y < SIZE - height; ++y) EXPECT_EQ(channels(*frame, y).find('g'), std::string::npos) << y;
}

TEST_F(EngineGuiPixels, TextsParticlesAndSkinnedMeshesDrawWhereTheyAre) {
    // A world text in green over the origin.
    const auto text = ObjectText::create();
    text->setText("\u5efa");
    text->setTextColor(vec4(0, 1, 0, 1));
    text->setFontSize(1.5f);
    text->release();
    Ptr<Image> image = render(cameraFromZ());
    int green = 0;
    for (int y = 0; y < SIZE; ++y) {
        const std::string row = channels(*image, y);
        green += int(std::count(row.begin(), row.end(), 'g'));
    }
    EXPECT_GT(green, 10);
    text->setEnabled(0);

    // A skinned square whose only bone slides it by 2 to the right.
    const Ptr<Mesh> mesh = squareMesh();
    mesh->addBone("root");
    mesh->addAnimation("slide");
    mesh->setAnimationBones(0, {0});
    mesh->setNumAnimationFrames(0, 1);
    // The animation's single frame holds the bone at the shifted place, so no time has to pass for
    // it to show.
    mesh->setAnimationFrame(0, 0, {Math::translate(vec3(2, 0, 0))});
    mesh->setNumWeights(4, 0);
    for (int v = 0; v < 4; ++v) {
        mesh->setWeightCount(v, 1, 0);
        mesh->setWeightBones(v, Math::ivec4(0, 0, 0, 0), 0);
        // Bone 0 has the full weight on all four vertices, so the square moves as a whole and
        // keeps its shape.
        mesh->setWeightWeights(v, vec4(1, 0, 0, 0), 0);
    }
    const auto skinned = ObjectMeshSkinned::create(mesh);
    const Ptr<Material> blue = child("vir_base");
    blue->setParameterFloat4(blue->findParameter("albedo_color"), vec4(0, 0, 1, 1));
    skinned->setMaterial(blue, "*");
    skinned->release();
    EXPECT_EQ(channels(*render(cameraFromZ()), SIZE / 2)[SIZE / 2], 'b');  // bind pose over the centre
    skinned->setAnimation(0, "slide");
    skinned->setFrame(0, 0.0f);
    // At about 11 pixels per unit the slide is about 22 pixels. Column +15 is then covered, and
    // column -4, near the old centre, is bare.
    const std::string row = channels(*render(cameraFromZ()), SIZE / 2);
    EXPECT_EQ(row[SIZE / 2 - 4], '.');
    EXPECT_EQ(row[SIZE / 2 + 15], 'b');
    skinned->setEnabled(0);

    // Particles of radius 0.3 standing where they were emitted, as squares facing the camera.
    const auto particles = ObjectParticles::create();
    particles->setLife(10.0f, 0.0f);
    particles->setRadius(0.3f, 0.0f);
    particles->setMaterialParameterFloat4("diffuse_color", vec4(1, 0, 0, 1), 0);
    particles->setWorldPosition(dvec3(-1.5, 0, 0));
    particles->release();
    // One step emits a single particle at x = -1.5. The emitter is then moved to +1.5, so a
    // particle tied to it would show on the wrong side. 1.5 units are about 16 pixels, hence the
    // two columns checked.
    ObjectParticles::updateParticles(0.02f);
    particles->setWorldPosition(dvec3(1.5, 0, 0));
    ASSERT_EQ(particles->getNumParticles(), 1);
    image = render(cameraFromZ());
    EXPECT_EQ(channels(*image, SIZE / 2)[SIZE / 2 - 16], 'r');
    EXPECT_EQ(channels(*image, SIZE / 2)[SIZE / 2 + 16], '.');
}
