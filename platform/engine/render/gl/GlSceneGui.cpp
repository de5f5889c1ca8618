/*
 * Draws GUI draw lists into the bound framebuffer and prepares textures for enabled object GUIs
 * and object texts. drawGui takes the flat list a Gui writes and turns its items into vertices, a
 * texture and a colour, sharing one vertex array and buffer for the whole list. drawObjectTextures
 * runs drawGui on a temporary framebuffer for GUIs, rasterizes texts directly, and leaves the
 * results in objectTextures_ until endDraw deletes them. It has to run before the draws that
 * sample those textures, and the caller has to bind its own framebuffer and viewport again
 * afterwards.
 */
#include <algorithm>

#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/render/gl/GlScene.h"

namespace Unigine {
namespace detail {

// GUIs over the frame and into the textures of object GUIs, texts on their quads.
namespace {

// What an object GUI with a background shows where no widget draws.
const float GUI_BACKGROUND[4] = {0.1f, 0.1f, 0.1f, 0.5f};

// Draw buffers of a view's targets (colour, auxiliary, normal, mask).
constexpr GLuint VIEW_DRAW_BUFFERS = 4;

// drawGui hands this layout to GL by byte offset, position at 0 and texture coordinates at 8, so a
// new or reordered field needs the attribute pointers there changed too.
struct GuiVertex {
    float x, y, u, v;
};

// The text in color, row 0 of the image at texel row 0; with an outline the
// glyphs grow by a pixel of black around them.
GLuint textTexture(const TextImage& image, const Math::vec4& color, bool outline) {
    const int width = image.size.width, height = image.size.height;
    // Pixels outside the image count as uncovered, so the outline search can step over the border.
    const auto coverage = [&](int x, int y) {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : int(image.coverage[size_t(y * width + x)]);
    };
    const auto byte = [](float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
    std::vector<uint8_t> texels;
    texels.reserve(image.coverage.size() * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int own = coverage(x, y);
            int shown = own;
            // With an outline, shown becomes the greatest coverage of the pixel and its eight
            // neighbours; without one the loop never runs and shown stays own.
            for (int dy = -1; outline && dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) shown = std::max(shown, coverage(x + dx, y + dy));
            // The glyph's share of the shown coverage; the rest is black. With own 51 and shown
            // 255, ink is 0.2 and alpha is the colour's full alpha, a dark edge pixel. Without an
            // outline ink is 1 on covered pixels and the coverage goes into alpha alone. The test
            // avoids dividing by zero on empty pixels.
            const float ink = shown > 0 ? float(own) / float(shown) : 0.0f;
            texels.insert(texels.end(), {byte(color.x * ink), byte(color.y * ink), byte(color.z * ink),
                                         byte(color.w * float(shown) / 255.0f)});
        }
    const GLuint texture = createGlTexture(GL_RGBA8, width, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texture;
}

// Textures shown on world quads at any size are filtered.
void filterLinearly(GLuint texture) {
    // createGlTexture leaves nearest filtering, which this replaces. Working on the scratch unit
    // keeps the bindings of the units that draws use.
    glActiveTexture(GL_TEXTURE0 + SCRATCH_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// The text's box corners through its transform, as two triangles.
std::vector<GuiVertex> textQuad(const GuiDrawItem& item, const TextSize& size) {
    const auto corner = [&](float x, float y) {
        // The transform takes pixels: for a 40 by 10 text the corner (1, 1) is transformed from
        // (40, 10), while its texture coordinates stay (1, 1).
        const Math::vec4 p =
            item.transform * Math::vec4(x * float(size.width), y * float(size.height), 0.0f, 1.0f);
        return GuiVertex{p.x, p.y, x, y};
    };
    const GuiVertex a = corner(0, 0), b = corner(1, 0), c = corner(1, 1), d = corner(0, 1);
    return {a, b, c, a, c, d};
}

}  // namespace

void GlScene::drawGui(Gui& gui, int width, int height) {
    GuiDrawList list;
    gui.draw(list);
    // Returns before any GL state is touched, so an object GUI with nothing to draw keeps just its
    // cleared background.
    if (list.empty() || width <= 0 || height <= 0) return;
    GlProgram& p = program("gui");
    p.use();
    glUniform2f(p.uniform("u_size"), float(width), float(height));
    GLuint array = 0, buffer = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this moment. The loop refills that same buffer,
    // so the pointers stay valid for every item.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GuiVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GuiVertex),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Only the colour: the scene's other buffers keep what the scene wrote.
    for (GLuint target = 1; target < VIEW_DRAW_BUFFERS; ++target)
        glColorMaski(target, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha adds up under what is drawn, so a GUI texture keeps its coverage.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const GuiDrawItem& item : list) {
        std::vector<GuiVertex> vertices;
        // own is set only for a text's texture, made for this one draw and deleted after it. Image
        // and file textures belong to the scene's caches and must not be deleted here.
        GLuint texture = 0, own = 0;
        GLenum mode = GL_TRIANGLES;
        if (item.kind == GuiDrawItem::TEXT) {
            const TextImage image = rasterizeText(item.font, item.size, item.text.c_str(), item.spacing);
            if (image.coverage.empty()) continue;
            texture = own = textTexture(image, item.color, item.outline);
            vertices = textQuad(item, image.size);
        } else {
            mode = item.kind == GuiDrawItem::LINES ? GL_LINES : GL_TRIANGLES;
            for (size_t i = 0; i < item.points.size(); ++i) {
                // Points beyond the end of texcoords get (0, 0), so untextured shapes may leave
                // the list empty.
                const Math::vec2 uv = i < item.texcoords.size() ? item.texcoords[i] : Math::vec2(0, 0);
                vertices.push_back({item.points[i].x, item.points[i].y, uv.x, uv.y});
            }
            if (item.image)
                texture = uploadImage(*item.image).name;
            else
                texture = fileTexture(item.texture.empty() ? WHITE_TEXTURE : item.texture);
        }
        // Texts carry their colour in the texture.
        const Math::vec4 color = item.kind == GuiDrawItem::TEXT ? Math::vec4(1, 1, 1, 1) : item.color;
        glUniform4f(p.uniform("u_color"), color.x, color.y, color.z, color.w);
        // Unit 0 is selected only now because making or looking up the texture can switch to the
        // scratch unit.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(GuiVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(mode, 0, GLsizei(vertices.size()));
        if (own) glDeleteTextures(1, &own);
    }
    glDisable(GL_BLEND);
    // Colour masks are context state: left off, they would also block later draws and clears of
    // these targets.
    for (GLuint target = 1; target < VIEW_DRAW_BUFFERS; ++target)
        glColorMaski(target, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(0);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &array);
}

void GlScene::drawObjectTextures(const RenderView& view) {
    if (view.idRender) return;
    glDisable(GL_SCISSOR_TEST);
    // Clears obey the scissor box and the colour mask, so both are opened first or old texels
    // could survive in a new texture.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (const auto& [id, node] : NodeRegistry::get().nodes()) {
        if (!node->isEnabledInScene()) continue;
        if (node->getType() == Node::OBJECT_GUI) {
            const auto& object = static_cast<const ObjectGui&>(*node);
            const int width = object.getScreenWidth(), height = object.getScreenHeight();
            const GLuint texture = createGlTexture(GL_RGBA8, width, height);
            // Stays bound on return, so the clear and drawGui below write into the new texture.
            const GLuint framebuffer = framebufferFor(texture);
            const float clear[4] = {0, 0, 0, 0};
            glClearBufferfv(GL_COLOR, 0, object.getBackground() ? GUI_BACKGROUND : clear);
            glViewport(0, 0, width, height);
            drawGui(*object.getGui(), width, height);
            // Deleting the bound framebuffer makes GL fall back to framebuffer 0; the texture
            // itself lives on.
            glDeleteFramebuffers(1, &framebuffer);
            filterLinearly(texture);
            objectTextures_[&object] = texture;
        } else if (node->getType() == Node::OBJECT_TEXT) {
            const auto& object = static_cast<const ObjectText&>(*node);
            const TextImage image =
                rasterizeText(object.getFontName(), object.getFontResolution(), object.getText());
            // A text without pixels gets no entry in objectTextures_.
            if (image.coverage.empty()) continue;
            const GLuint texture = textTexture(image, object.getTextColor(), object.getFontOutline() != 0);
            filterLinearly(texture);
            objectTextures_[&object] = texture;
        }
    }
}

}  // namespace detail
}  // namespace Unigine
