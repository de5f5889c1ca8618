// Drawing on llvmpipe: a 1280 x 720 frame of 1,000 meshes of 1,000 triangles
// each (frames per second), one id pick (id render plus the 3 x 3 read-back),
// and as the peer the same triangles drawn by plain OpenGL in one call with a
// minimal shader, in the engine's own context.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <vector>

#include "platform/engine/App.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"
#include "platform/engine/Render.h"

namespace {

using namespace Unigine;

constexpr int WIDTH = 1280, HEIGHT = 720;
constexpr int COLUMNS = 40, ROWS = 25;     // 1,000 meshes
constexpr int CELLS_X = 25, CELLS_Y = 20;  // 500 quads = 1,000 triangles

// A wavy sheet of one unit square.
Ptr<Mesh> sheet() {
    // Vertices are added row by row, 26 to a row and 21 rows (546 in all), which the index
    // arithmetic below relies on.
    const Ptr<Mesh> mesh = Mesh::create();
    const int s = mesh->addSurface("sheet");
    for (int y = 0; y <= CELLS_Y; ++y)
        for (int x = 0; x <= CELLS_X; ++x) {
            const float u = float(x) / CELLS_X, v = float(y) / CELLS_Y;
            // Height alternates between 0 and 0.05 with the parity of x + y, so neighbouring
            // vertices differ and the sheet is not flat.
            mesh->addVertex(Math::vec3(u, v, 0.05f * float((x + y) % 2)), s);
            mesh->addNormal(Math::vec3(0, 0, 1), s);
            mesh->addTexCoord0(Math::vec2(u, v), s);
            mesh->addTexCoord1(Math::vec2(0, float(y * CELLS_X + x)), s);
        }
    for (int y = 0; y < CELLS_Y; ++y)
        for (int x = 0; x < CELLS_X; ++x) {
            // Corners of one quad: a row holds CELLS_X + 1 vertices, so for x = 2, y = 1 they are
            // a = 28, b = 29, c = 54, d = 55. Both triangles share the diagonal a-d and run
            // counter-clockwise seen from +z, the side the player is on.
            const int a = y * (CELLS_X + 1) + x, b = a + 1, c = a + CELLS_X + 1, d = c + 1;
            for (int index : {a, b, d, a, d, c}) mesh->addCIndex(index, s);
        }
    mesh->createBounds();
    return mesh;
}

struct Scene {
    std::vector<Ptr<ObjectMeshStatic>> objects;
    Ptr<PlayerDummy> player;
    Ptr<Material> pickable;

    Scene() {
        const Ptr<Mesh> mesh = sheet();
        // The parameter is set on an inherited material, which leaves the base material to the
        // other half of the meshes.
        pickable = Materials::get()->findMaterial("custom_mesh_base")->inherit("bench_pickable");
        pickable->setParameterFloat(pickable->findParameter("select_mode"), 0.0f);
        for (int row = 0; row < ROWS; ++row)
            for (int column = 0; column < COLUMNS; ++column) {
                const Ptr<ObjectMeshStatic> object = ObjectMeshStatic::create(mesh);
                // A step of 1.1 leaves gaps of 0.1 between the unit sheets. Subtracting half the
                // extent puts the grid about the origin, below the player: columns start at -22
                // and the last one at 20.9.
                object->setWorldPosition(
                    Math::dvec3(column * 1.1 - COLUMNS * 0.55, row * 1.1 - ROWS * 0.55, 0));
                // A checkerboard: 20 of the 40 meshes in a row, 500 in total, get the inherited
                // material.
                if ((row + column) % 2) object->setMaterial(pickable, "*");
                objects.push_back(object);
            }
        App::get()->setVideoMode(WIDTH, HEIGHT, 0, 0);
        player = PlayerDummy::create();
        player->setFov(60.0f);
        player->setWorldPosition(Math::dvec3(0, 0, 26));
        Game::get()->setPlayer(player);
        App::get()->render();  // uploads the meshes and builds the programs
    }
};

Scene& scene() {
    // Held by a pointer that is not deleted, so the engine handles inside are not destroyed among
    // the other statics at process exit.
    static Scene* made = new Scene;
    return *made;
}

void BM_EngineFrame(benchmark::State& state) {
    // Called for its effect: the first call builds the scene and renders once, before the timing
    // starts.
    scene();
    App* app = App::get();
    for (auto _ : state) {
        app->render();
        // Waits until the drawing is done; without it the loop could measure little more than the
        // submission of commands.
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineIdPick(benchmark::State& state) {
    const Ptr<Camera> camera = scene().player->getCamera();
    const Ptr<Image> image = Image::create();
    int found = 0;
    for (auto _ : state) {
        // The full 1280 x 720 image is rendered for every pick, although the loop below reads just
        // the nine pixels around its centre.
        Render::get()->renderImage2D(camera, image, WIDTH, HEIGHT, 0, -1);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const Image::Pixel p = image->get2D(WIDTH / 2 + dx, HEIGHT / 2 + dy);
                // Joins three channels into one number, lowest byte first: (5, 1, 0) gives 5 + 256
                // = 261. The sum gives the pixel reads a result that is used after the loop.
                found += p.i[0] + 256 * p.i[1] + 65536 * p.i[2];
            }
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_EngineIdPick)->Unit(benchmark::kMillisecond)->UseRealTime();

GLuint compile(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The peer: every triangle pre-transformed into one buffer, one draw call.
void BM_PlainGlFrame(benchmark::State& state) {
    Scene& s = scene();
    Render::get()->getBackendName();  // makes the engine's context current
    const Ptr<Mesh> mesh = sheet();
    std::vector<float> vertices;
    for (const Ptr<ObjectMeshStatic>& object : s.objects) {
        const Math::dvec3 at = object->getWorldPosition();
        // Writes out the indices as separate vertices: 3,000 per mesh, so 3,000,000 positions or
        // 36 MB for the scene. Adding the position is enough because the scene places its meshes
        // without turning or scaling them.
        for (int i = 0; i < mesh->getNumCIndices(0); ++i) {
            const Math::vec3 v = mesh->getVertex(mesh->getCIndex(i, 0), 0);
            vertices.insert(vertices.end(), {float(v.x + at.x), float(v.y + at.y), float(v.z + at.z)});
        }
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER,
                                    "#version 430 core\nlayout(location=0) in vec3 p;"
                                    "uniform mat4 m;void main(){gl_Position=m*vec4(p,1);}"));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER,
                                    "#version 430 core\nout vec4 c;"
                                    "void main(){c=vec4(1);}"));
    glLinkProgram(program);
    GLuint array = 0, buffer = 0, framebuffer = 0, color = 0, depth = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, WIDTH, HEIGHT);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, WIDTH, HEIGHT);
    // An offscreen target of the same size as the engine's frame; it stays bound through the loop,
    // so clear and draw both go to it.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const Ptr<Camera> camera = s.player->getCamera();
    // The engine camera's own view, so the peer draws the meshes from the same place. Modelview
    // applies first, then projection, matching m * vec4(p, 1) in the shader.
    const Math::mat4 m = camera->getProjection() * Math::mat4(camera->getModelview());
    // Must come before the uniform is set, since glUniformMatrix4fv writes to the program in use.
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "m"), 1, GL_FALSE, m.get());
    // The context is shared with the engine, so viewport and depth state are set here and not
    // taken as GL's defaults.
    glViewport(0, 0, WIDTH, HEIGHT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearDepth(1.0);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The count is in vertices, three floats each: 9,000,000 / 3 = 3,000,000, or 1,000,000
        // triangles.
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 3));
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The context belongs to the engine and outlives this function, so these objects would stay
    // allocated if they were not deleted here.
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &array);
    glDeleteProgram(program);
}
BENCHMARK(BM_PlainGlFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
