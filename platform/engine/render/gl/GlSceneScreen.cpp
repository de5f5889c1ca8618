/*
 * Draws the flat passes that go over a rendered scene and hands the finished picture to the host.
 * drawVisualizer turns the visualizer's queue into one list of coloured line vertices and draws it
 * in a single call to the framebuffer already bound. drawScreenMaterial runs a named full-screen
 * program into a colour texture, and presentToHost draws a frame's colour into the host's
 * framebuffer. Both full-screen passes share emptyArray_, and they leave framebuffer bindings
 * changed, so whoever draws next must bind its own target.
 */
#include "platform/engine/render/gl/GlScene.h"

#include <cmath>

#include "platform/engine/Render.h"
#include "platform/engine/render/gl/shaders/Shaders.h"

// What draws over a scene: visualizer lines and screen materials.
namespace Unigine {
namespace detail {

void GlScene::drawVisualizer(const RenderView& view) {
    // The attribute pointers below rely on this layout: four floats of position, then four of
    // colour.
    struct Vertex {
        float position[4];
        float color[4];
    };
    std::vector<Vertex> lines;
    // Points go in with w 1 for world positions and w 0 for ones already in clip space, so a
    // single buffer and draw call carries both kinds.
    auto add = [&lines](const Math::dvec3& p, double w, const Math::vec4& c) {
        lines.push_back({{float(p.x), float(p.y), float(p.z), float(w)}, {c.x, c.y, c.z, c.w}});
    };
    auto segment = [&add](const Math::dvec3& a, const Math::dvec3& b, const Math::vec4& c) {
        add(a, 1, c);
        add(b, 1, c);
    };
    for (const Visualizer::Item& item : Visualizer::get()->getQueue()) {
        switch (item.kind) {
            case Visualizer::Item::LINE_2D:
                // Screen 0..1 with y down is clip space of the flipped targets.
                add(Math::dvec3(item.p0.x * 2 - 1, item.p0.y * 2 - 1, 0), 0, item.color);
                add(Math::dvec3(item.p1.x * 2 - 1, item.p1.y * 2 - 1, 0), 0, item.color);
                break;
            case Visualizer::Item::LINE_3D:
                segment(item.p0, item.p1, item.color);
                break;
            case Visualizer::Item::BOUND_BOX: {
                // Bits 0, 1 and 2 of i choose p0 or p1 for x, y and z. Corners are transformed one
                // by one, so a rotated box stays a rotated box.
                auto corner = [&item](int i) {
                    return item.transform * Math::dvec3(i & 1 ? item.p1.x : item.p0.x,
                                                        i & 2 ? item.p1.y : item.p0.y,
                                                        i & 4 ? item.p1.z : item.p0.z);
                };
                // An edge joins two corners that differ in one bit, and is drawn only from the
                // corner where that bit is clear, which gives 12 edges without repeats. Corner 5
                // (binary 101) has only bit 2 clear and draws the edge to corner 7.
                for (int i = 0; i < 8; ++i)
                    for (int bit : {1, 2, 4})
                        if (!(i & bit)) segment(corner(i), corner(i | bit), item.color);
                break;
            }
            case Visualizer::Item::SPHERE: {
                constexpr int STEPS = 24;
                // For a sphere p0.x holds the radius; the centre comes from the transform.
                const double r = item.p0.x;
                // Three circles, one in each coordinate plane, of 24 segments each: 72 segments or
                // 144 vertices per sphere.
                for (int circle = 0; circle < 3; ++circle)
                    for (int i = 0; i < STEPS; ++i) {
                        auto at = [&](int k) {
                            const double angle = 2 * M_PI * k / STEPS;
                            Math::dvec3 p(0, 0, 0);
                            // The modulo wraps the axes: circle 2 lies in z and x. The last
                            // segment runs from step 23 to step 24, a full turn, which closes the
                            // circle.
                            p[circle] = r * std::cos(angle);
                            p[(circle + 1) % 3] = r * std::sin(angle);
                            return item.transform * p;
                        };
                        segment(at(i), at(i + 1), item.color);
                    }
                break;
            }
            case Visualizer::Item::MESSAGE_3D:
                break;  // texts need the GUI's fonts
        }
    }
    // Nothing queued, or only 3D messages: no GL state is changed.
    if (lines.empty()) return;
    GlProgram& p = program("lines");
    p.use();
    // World positions go through modelview first, then the projection adapted to the render
    // targets.
    const Math::mat4 viewProjection = targetProjection(view.projection) * Math::mat4(view.modelview);
    glUniformMatrix4fv(p.uniform("u_viewProjection"), 1, GL_FALSE, viewProjection.get());
    GLuint array = 0, buffer = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lines.size() * sizeof(Vertex)), lines.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDrawArrays(GL_LINES, 0, GLsizei(lines.size()));
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &array);
}

void GlScene::presentToHost(const GlTargets& frame, GLint output) {
    // Framebuffer 0 is a valid output, the default one; only a negative number means there is
    // nowhere to present.
    if (output < 0 || !frame.framebuffer) return;
    // A core profile refuses to draw without a vertex array bound, even when no attribute is read.
    // This one is made on first use and kept.
    if (!emptyArray_) glGenVertexArrays(1, &emptyArray_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(output));
    glViewport(0, 0, frame.width, frame.height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Earlier passes may have left scissor, masks, blending or wireframe on, and any of these
    // would spoil the full-screen copy.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GlProgram& p = program("present");
    p.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frame.color);
    glBindVertexArray(emptyArray_);
    // No attributes are set up, so the vertex shader has only the vertex index to place the four
    // corners from.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

bool GlScene::drawScreenMaterial(const std::string& name, GLuint color, int width, int height, GLuint source,
                                 const GlTargets& scene, GLuint second) {
    // There are three cases: the copy reads source, the stereo pass reads source and second as the
    // two eyes, and the filters ignore source and read color itself. A false return comes before
    // any drawing and leaves color as it was.
    const bool copy = name == "fetch_buffers_post";
    const bool stereo = name == "post_stereo_horizontal";
    if (!copy && !stereo && name != "post_filter_selection" && name != "post_filter_skyline") {
        Log::warning("Render: screen material \"%s\" is not drawn", name.c_str());
        return false;
    }
    if (copy && !source) {
        Log::error("Render: fetch_buffers_post needs a texture on unit 0");
        return false;
    }
    if (stereo && (!source || !second)) {
        Log::error("Render: post_stereo_horizontal needs the eyes on texture units 0 and 1");
        return false;
    }
    if (!emptyArray_) glGenVertexArrays(1, &emptyArray_);
    // The filters read the colour they replace, so they draw from a scratch copy.
    GLuint input = source;
    if (!copy && !stereo) {
        GLint format = GL_RGBA8;
        // The level query reads the texture bound to the active unit, so color is bound on the
        // scratch unit first.
        bindForChange(color);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        // The scratch copy is kept between calls and remade when size or format differs, because
        // its storage can't be resized. Filters on targets of alternating sizes therefore
        // reallocate it each time.
        if (filterInput_.width != width || filterInput_.height != height ||
            filterInputFormat_ != GLenum(format)) {
            if (filterInput_.name) glDeleteTextures(1, &filterInput_.name);
            filterInput_ = {createGlTexture(GLenum(format), width, height), false, width, height};
            filterInputFormat_ = GLenum(format);
        }
        input = filterInput_.name;
        // Copies raw texels without a draw. The scratch texture has color's own format, which
        // keeps the two compatible, and width and height must lie within color.
        glCopyImageSubData(color, GL_TEXTURE_2D, 0, 0, 0, 0, input, GL_TEXTURE_2D, 0, 0, 0, 0, width, height,
                           1);
    }
    const GLuint framebuffer = framebufferFor(color);
    glViewport(0, 0, width, height);
    // Only the copy has a program under another name; the other materials use their own name for
    // it.
    GlProgram& p = program(copy ? "copy" : name);
    p.use();
    // Unit 1 holds the second eye for stereo and the scene's auxiliary buffer otherwise; unit 2
    // holds the depth.
    const GLuint inputs[3] = {input, stereo ? second : scene.auxiliary, scene.depth};
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, inputs[unit]);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyArray_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    // The framebuffer was made for this one draw. As it is still bound, GL goes back to
    // framebuffer 0 here.
    glDeleteFramebuffers(1, &framebuffer);
    return true;
}

}  // namespace detail
}  // namespace Unigine
