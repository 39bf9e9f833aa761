/*
 * Draws a frame of the game with OpenGL: each camera's background, opaque items, blended items,
 * then the UI on top. Render collects the visible renderers into items_, hashes what the frame
 * depends on and returns early when the hash equals that of the last drawn frame; otherwise
 * DrawCamera runs for each camera and hands its items to DrawItem. ReadPixels takes the same path
 * through DrawCamera into an offscreen buffer. items_ is shared by all of these and must be
 * collected before a key is made or a camera drawn. GL state is set for a pass and put back by
 * whoever changed it for one item.
 */
#include "engine/gl/GlRenderer.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/gl/GlShaderSources.h"
#include "engine/gl/NumberAtlas.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/ui/DrawList.h"

namespace engine::gl {

namespace {

// Atlas cells big enough that a number filling a cell close up stays sharp.
constexpr int kAtlasCell = 128;
// Queues from this value up are drawn in the blended pass without depth writes; 2999 still counts
// as opaque.
constexpr int kTransparentQueue = 3000;
const Color kSkyTop{0.72f, 0.85f, 0.98f, 1};    // soft sky blue
const Color kSkyBottom{0.99f, 0.89f, 0.92f, 1}; // soft peach pink

// A material value, overridden by the renderer's property block.
float FloatProp(const Material* m, const MaterialPropertyBlock& block, const char* name, float fallback) {
    // The order is property block, then material, then fallback; the fallback also serves a
    // renderer without a material.
    float v = fallback;
    if (block.TryGetFloat(name, &v)) return v;
    return m ? m->GetFloat(name, fallback) : fallback;
}
Color ColorProp(const Material* m, const MaterialPropertyBlock& block, const char* name, Color fallback) {
    Color c = fallback;
    if (block.TryGetColor(name, &c)) return c;
    return m ? m->GetColor(name, fallback) : fallback;
}
TexturePtr TextureProp(const Material* m, const MaterialPropertyBlock& block, const char* name) {
    if (TexturePtr t = block.GetTexture(name)) return t;
    return m ? m->GetTexture(name) : nullptr;
}

// The upper-left 3x3 of the inverse transpose, for normals under non-uniform scale.
void NormalMatrix(const Mat4& model, float out[9]) {
    // The swapped indices below do the transposing. A model scaled by (2, 1, 1) gives a diagonal
    // of 0.5, 1, 1, which keeps normals perpendicular to the stretched surface.
    Mat4 inv = model.Inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out[c * 3 + r] = inv.m[r][c];
}

// FNV-1a over the bytes of what a frame is drawn from.
struct KeyHash {
    uint64_t value = 1469598103934665603ull;
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ p[i]) * 1099511628211ull;
    }
    // Hashes the raw bytes of the value, so a plain pointer counts by its address and not by what
    // it points to. Textures and strings have overloads of their own below, which win over this
    // template.
    template <class T>
    void Add(const T& v) {
        Bytes(&v, sizeof v);
    }
    // The version makes the key change when a texture is altered in place; a null texture adds a
    // null pointer and 0.
    void Add(const TexturePtr& t) {
        Add(t.get());
        Add(t ? t->version() : 0);
    }
    void Add(const std::string& s) { Bytes(s.data(), s.size()); }
};

} // namespace

// One visible renderer for the current collection. The renderer pointer is not owned, which is why
// the list is rebuilt before each use and not kept between frames.
struct GlRenderer::Item {
    MeshRenderer* renderer;
    Mat4 model;
    int queue;
};

// Light and fog values worked out once per camera and passed to each item. The defaults stand when
// there is no run or no directional light: black light, so that the ambient term alone lights the
// scene, and fog mode 0 for none.
struct GlRenderer::FrameLights {
    Vec3 direction{0, -1, 0};
    Vec3 color{0, 0, 0};
    Vec3 ambient{0.2f, 0.2f, 0.2f};
    int fogMode = 0;
    Vec3 fogColor;
    Vec3 fogParams;
};

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
}

// Needs a current GL context. When any shader fails, ready_ stays false and cameras still clear
// their areas but draw no items.
bool GlRenderer::Init() {
    Log::Info(fmt::format("OpenGL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                          reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    bool ok = lit_.Build("Lit", shaders::kMeshVertex, shaders::kLitFragment);
    // Build stands left of && so that it runs even after an earlier failure, and each broken
    // shader gets logged.
    ok = painting_.Build("Game/PaintingFace", shaders::kMeshVertex, shaders::kPaintingFragment) && ok;
    ok = sky_.Build("Sky", shaders::kSkyVertex, shaders::kSkyFragment) && ok;
    ok = ui_.Init() && ok;
    glGenVertexArrays(1, &skyVao_);
    numberAtlas_ = NumberAtlas::BuildFromSystemFont(kAtlasCell);
    ready_ = ok;
    return ok;
}

void GlRenderer::CollectRenderers() {
    items_.clear();
    // The run's list of enabled renderers on active nodes, so tens of thousands of cell nodes
    // without a visible renderer cost nothing here.
    RenderRegistry* registry = RenderRegistry::Current();
    if (!registry) return;
    for (MeshRenderer* r : registry->renderers) {
        if (!r->IsVisible()) continue;
        MaterialPtr m = r->sharedMaterial();
        // A renderer without a material is sorted as queue 2000, among the opaque ones. The world
        // matrix is taken here once and reused for all cameras.
        items_.push_back({r, r->node()->LocalToWorld(), m ? m->renderQueue : 2000});
    }
    // Queues in increasing order; the transparent ones are ordered again per camera.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.queue < b.queue; });
}

// Covers screen, settings, lights, cameras, items and UI in a fixed order. Whatever newly affects
// the picture must be added here too, or a change to it alone would leave the old frame standing.
uint64_t GlRenderer::FrameKey(const Screen& screen, const ui::DrawList* list) const {
    KeyHash h;
    h.Add(screen.width), h.Add(screen.height), h.Add(ready_);
    if (Engine* run = Engine::TryCurrent()) {
        const RenderSettings& rs = RenderSettings::Of(*run);
        h.Add(rs.ambientLight), h.Add(rs.fog), h.Add(rs.fogMode), h.Add(rs.fogColor);
        h.Add(rs.fogDensity), h.Add(rs.fogStartDistance), h.Add(rs.fogEndDistance);
        h.Add(rs.skybox.get());
        if (rs.skybox) {
            // Uses the same fallback colours as ClearCamera, so the key holds the colours really
            // drawn.
            h.Add(rs.skybox->GetColor("_TopColor", kSkyTop));
            h.Add(rs.skybox->GetColor("_BottomColor", kSkyBottom));
        }
    }
    for (Light* light : Light::AllLights())
        h.Add(light->type), h.Add(light->node()->forward()), h.Add(light->color), h.Add(light->intensity);
    for (Camera* camera : Camera::AllCameras()) {
        PixelRect rect = camera->pixelRect(screen);
        h.Add(rect.x), h.Add(rect.y), h.Add(rect.width), h.Add(rect.height);
        h.Add(camera->clearFlags), h.Add(camera->backgroundColor), h.Add(camera->node()->position());
        h.Add(camera->worldToCameraMatrix()), h.Add(camera->projectionMatrix(screen));
    }
    h.Add(numberAtlas_);
    for (const Item& item : items_) {
        const MeshRenderer& r = *item.renderer;
        const Material* material = r.sharedMaterial().get();
        const MaterialPropertyBlock& block = r.propertyBlock();
        h.Add(item.renderer), h.Add(item.model), h.Add(item.queue), h.Add(r.sortingOrder);
        h.Add(r.sharedMesh.get()), h.Add(r.sharedMesh ? r.sharedMesh->version() : 0);
        h.Add(material);
        if (material) h.Add(material->shader());
        // The fallback of -1 differs from DrawItem's defaults. Setting a missing _Alpha to 1
        // therefore changes the key and costs one redraw of the same picture, while no visible
        // change is hidden by it.
        for (const char* name : {"_Alpha", "_ClipY", "_NumberAlpha"})
            h.Add(FloatProp(material, block, name, -1.0f));
        for (const char* name : {"_Highlight", "_Color"})
            h.Add(ColorProp(material, block, name, Color{-1, -1, -1, -1}));
        for (const char* name : {"_Number", "_MainTex"})
            h.Add(TextureProp(material, block, name));
    }
    if (list) {
        h.Add(list->screenSize);
        // The UI's vertices and indices are hashed by content, so a list rebuilt with equal data
        // still gives the same key.
        h.Bytes(list->vertices.data(), list->vertices.size() * sizeof(ui::DrawVertex));
        h.Bytes(list->indices.data(), list->indices.size() * sizeof(uint32_t));
        for (const ui::DrawCommand& c : list->commands) {
            h.Add(c.texture), h.Add(c.material), h.Add(c.clipped), h.Add(c.clip);
            h.Add(c.indexOffset), h.Add(c.indexCount);
        }
    }
    return h.value | 1; // never 0, the key of no frame
}

// The UI source is asked before the key is made because its list is part of the key, so it runs on
// skipped frames as well.
void GlRenderer::Render(Scene& /*scene*/, Screen& screen) {
    CollectRenderers();
    const ui::DrawList* list = uiSource_ ? uiSource_() : nullptr;
    if (skipUnchanged_) {
        uint64_t key = FrameKey(screen, list);
        drew_ = key != drawnKey_;
        // Leaves before stats_ is reset, so the numbers still describe the last frame drawn.
        // Collect is not reached either; GPU copies of freed meshes wait for the next drawn frame.
        if (!drew_) return;
        drawnKey_ = key;
    } else {
        drew_ = true;
        // FrameKey never returns 0, so the first frame after skipping is turned on again is drawn.
        drawnKey_ = 0;
    }
    stats_ = {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.width, screen.height);
    // glClear obeys the scissor box and the depth mask, so both are reset before the whole window
    // is cleared. Areas no camera covers keep this colour.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(kSkyBottom.r, kSkyBottom.g, kSkyBottom.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* camera : Camera::AllCameras())
        DrawCamera(*camera, screen);
    if (list) ui_.Draw(*list, screen.width, screen.height, textures_);
    // Runs after all cameras and the UI, when no pointer from Get is in use any more.
    meshes_.Collect();
    textures_.Collect();
    // One line per kind of driver error, not one per frame.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        if (std::find(reportedErrors_.begin(), reportedErrors_.end(), error) != reportedErrors_.end())
            continue;
        reportedErrors_.push_back(error);
        Log::Error(fmt::format("OpenGL error 0x{:04x} while drawing a frame", error));
    }
}

void GlRenderer::ClearCamera(Camera& camera, const PixelRect& rect) {
    // The viewport does not limit glClear; the scissor box does. Without it a camera covering part
    // of the screen would wipe what other cameras drew.
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(rect.x), GLint(rect.y), GLsizei(rect.width), GLsizei(rect.height));
    glDepthMask(GL_TRUE);
    Color bg = camera.backgroundColor;
    switch (camera.clearFlags) {
    case CameraClearFlags::Skybox: {
        Engine* run = Engine::TryCurrent();
        MaterialPtr sky = run ? RenderSettings::Of(*run).skybox : nullptr;
        // The background colour goes in first and stays visible when there is no skybox material
        // or the sky shader failed to build.
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (sky && sky_.valid()) {
            Color top = sky->GetColor("_TopColor", kSkyTop),
                  bottom = sky->GetColor("_BottomColor", kSkyBottom);
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glDisable(GL_BLEND);
            sky_.Use();
            glUniform3f(sky_.Uniform("uSkyTop"), top.r, top.g, top.b);
            glUniform3f(sky_.Uniform("uSkyBottom"), bottom.r, bottom.g, bottom.b);
            // The vertex array has no attributes and no buffers; a core profile still demands that
            // one is bound. Three vertices make one triangle, drawn without depth so that all
            // later geometry lands in front of it.
            glBindVertexArray(skyVao_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindVertexArray(0);
            glDepthMask(GL_TRUE);
            ++stats_.drawCalls;
        }
        break;
    }
    case CameraClearFlags::SolidColor:
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Depth:
        // Keeps the colours of cameras drawn before, so this camera's items are laid over them.
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::DrawCamera(Camera& camera, const Screen& screen) {
    ++stats_.cameras;
    PixelRect rect = camera.pixelRect(screen);
    // A camera with an area under one pixel is counted in stats_ but clears and draws nothing.
    if (rect.width < 1 || rect.height < 1) return;
    glViewport(GLint(rect.x), GLint(rect.y), GLsizei(rect.width), GLsizei(rect.height));
    ClearCamera(camera, rect);
    // Tested after the clear, so the background appears even when the shaders are not usable.
    if (!ready_) return;

    FrameLights lights;
    if (Engine* run = Engine::TryCurrent()) {
        const RenderSettings& rs = RenderSettings::Of(*run);
        lights.ambient = {rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b};
        if (rs.fog) {
            // The shader gets 1 for linear, 2 for exponential and 3 for any other mode; 0 is left
            // for no fog.
            lights.fogMode = rs.fogMode == FogMode::Linear ? 1 : rs.fogMode == FogMode::Exponential ? 2 : 3;
            lights.fogColor = {rs.fogColor.r, rs.fogColor.g, rs.fogColor.b};
            lights.fogParams = {rs.fogDensity, rs.fogStartDistance, rs.fogEndDistance};
        }
    }
    for (Light* light : Light::AllLights()) {
        // The first directional light in the list is the one used; further ones and other types
        // have no effect on the picture.
        if (light->type != LightType::Directional) continue;
        lights.direction = light->node()->forward().Normalized();
        lights.color = Vec3{light->color.r, light->color.g, light->color.b} * light->intensity;
        break;
    }

    Mat4 view = camera.worldToCameraMatrix();
    Mat4 viewProj = camera.projectionMatrix(screen) * view;
    Vec3 cameraPos = camera.node()->position();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // items_ is sorted by queue, so the first item at or above the limit splits the list in two.
    // The initial value, one past the end, means there are no transparent items.
    size_t firstTransparent = items_.size();
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].queue >= kTransparentQueue) {
            firstTransparent = i;
            break;
        }
        DrawItem(items_[i], viewProj, cameraPos, lights);
    }
    if (firstTransparent < items_.size()) {
        // Back to front by the distance of each mesh's centre from the camera.
        std::vector<std::pair<float, const Item*>> order;
        // The order holds pointers into items_, which must not change until the loop below has
        // drawn them.
        for (size_t i = firstTransparent; i < items_.size(); ++i) {
            const Item& it = items_[i];
            Vec3 centre = it.model.MultiplyPoint3x4(it.renderer->sharedMesh->bounds.center);
            order.push_back({view.MultiplyPoint3x4(centre).z, &it});
        }
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            // Queue decides first, then sortingOrder, and view depth breaks the tie: with both
            // equal, a centre at z 8 is drawn before one at z 3. Equal depths keep their collected
            // order, so they do not flicker between frames.
            if (a.second->queue != b.second->queue) return a.second->queue < b.second->queue;
            if (a.second->renderer->sortingOrder != b.second->renderer->sortingOrder)
                return a.second->renderer->sortingOrder < b.second->renderer->sortingOrder;
            return a.first > b.first;
        });
        glEnable(GL_BLEND);
        // A source alpha of 0.25 gives a quarter of the new colour and three quarters of the old.
        // The ZERO, ONE pair leaves the target's alpha at the 1 it was cleared to.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        // Depth is still tested, so opaque items hide transparent ones, but transparent items do
        // not block each other.
        glDepthMask(GL_FALSE);
        for (const auto& [depth, item] : order)
            DrawItem(*item, viewProj, cameraPos, lights);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

// Without a material the name is empty, which selects the lit program with lighting on. An
// "Unlit/" shader uses that same program with its lighting switched off.
GlProgram* GlRenderer::ProgramFor(const Material* material, bool* painting, bool* lit) {
    const std::string& shader = material ? material->shader() : std::string();
    *painting = shader == "Game/PaintingFace";
    *lit = !shader.starts_with("Unlit/");
    return *painting ? &painting_ : &lit_;
}

// Sets all uniforms afresh for each item, since items share programs and would otherwise inherit
// values from the one before. Items without a drawable mesh or a valid program are skipped and not
// counted.
void GlRenderer::DrawItem(const Item& item, const Mat4& viewProj, Vec3 cameraPos, const FrameLights& lights) {
    MeshRenderer& r = *item.renderer;
    const GlMesh* mesh = meshes_.Get(r.sharedMesh);
    if (!mesh) return;
    MaterialPtr materialRef = r.sharedMaterial();
    const Material* material = materialRef.get();
    const MaterialPropertyBlock& block = r.propertyBlock();
    bool painting = false, lit = true;
    GlProgram& program = *ProgramFor(material, &painting, &lit);
    if (!program.valid()) return;
    program.Use();

    float normalMatrix[9];
    NormalMatrix(item.model, normalMatrix);
    glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, item.model.Data());
    glUniformMatrix4fv(program.Uniform("uViewProj"), 1, GL_FALSE, viewProj.Data());
    glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE, normalMatrix);
    float alpha = FloatProp(material, block, "_Alpha", 1.0f);
    glUniform1f(program.Uniform("uAlpha"), alpha);
    glUniform1f(program.Uniform("uClipY"), FloatProp(material, block, "_ClipY", 0.0f));
    glActiveTexture(GL_TEXTURE0);
    if (painting) {
        TexturePtr numbers = TextureProp(material, block, "_Number");
        // Falls back to the atlas made in Init when neither block nor material sets a number
        // texture.
        glBindTexture(GL_TEXTURE_2D, textures_.Get(numbers ? numbers : numberAtlas_, true));
        glUniform1i(program.Uniform("uNumbers"), 0);
        glUniform1f(program.Uniform("uNumberAlpha"), FloatProp(material, block, "_NumberAlpha", 1.0f));
        const Color highlight = ColorProp(material, block, "_Highlight", Color{0, 0, 0, 0});
        glUniform4f(program.Uniform("uHighlight"), highlight.r, highlight.g, highlight.b, highlight.a);
    } else {
        Color tint = ColorProp(material, block, "_Color", Color::White());
        glUniform4f(program.Uniform("uColor"), tint.r, tint.g, tint.b, tint.a);
        glBindTexture(GL_TEXTURE_2D, textures_.Get(TextureProp(material, block, "_MainTex")));
        glUniform1i(program.Uniform("uMainTex"), 0);
        glUniform1i(program.Uniform("uLit"), lit ? 1 : 0);
        glUniform3f(program.Uniform("uLightDir"), lights.direction.x, lights.direction.y, lights.direction.z);
        glUniform3f(program.Uniform("uLightColor"), lights.color.x, lights.color.y, lights.color.z);
        glUniform3f(program.Uniform("uAmbient"), lights.ambient.x, lights.ambient.y, lights.ambient.z);
        glUniform3f(program.Uniform("uCameraPos"), cameraPos.x, cameraPos.y, cameraPos.z);
        glUniform1i(program.Uniform("uFogMode"), lights.fogMode);
        glUniform3f(program.Uniform("uFogColor"), lights.fogColor.x, lights.fogColor.y, lights.fogColor.z);
        glUniform3f(program.Uniform("uFogParams"), lights.fogParams.x, lights.fogParams.y,
                    lights.fogParams.z);
    }
    // Missing attributes read these constants: white, no uv, shown, facing the viewer.
    glVertexAttrib4f(1, 1, 1, 1, 1);
    // These values belong to the context and not to a vertex array, so they survive the bind below
    // and feed the locations that Upload left disabled.
    glVertexAttrib2f(2, 0, 0);
    glVertexAttrib2f(3, 1, 0);
    glVertexAttrib3f(4, 0, 0, -1);
    // The voxel builder winds every face clockwise as seen from outside, so the model's hidden
    // half can be skipped; other meshes may be wound either way and are drawn two-sided.
    bool cull = material && material->shader() == "Game/CustomVoxel";
    if (cull) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
    }
    // The picture lies on the front of the 3D model where the front block is at depth 0; pulled
    // a little towards the camera it wins there instead of fighting the model's faces.
    if (painting) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The offset is slope * -1 plus -4 smallest depth steps. A face square to the camera has
        // no slope, so there the second part alone pulls it forward.
        glPolygonOffset(-1.0f, -4.0f);
    }
    // Lets an opaque-queue item fade through _Alpha. Transparent items are excluded because their
    // pass already has blending on, and the glDisable after the draw would turn it off for the
    // items that follow.
    bool blend = alpha < 1.0f && item.queue < kTransparentQueue;
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    }
    glBindVertexArray(mesh->vao);
    // The null pointer is offset 0 in the index buffer recorded in the vertex array.
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    if (blend) glDisable(GL_BLEND);
    if (cull) glDisable(GL_CULL_FACE);
    if (painting) glDisable(GL_POLYGON_OFFSET_FILL);
    ++stats_.drawCalls;
    stats_.triangles += mesh->indexCount / 3;
}

// Renders one camera, without the UI, into buffers of the given size and copies them to rgba, four
// bytes per pixel with the bottom row first. When it returns false, rgba is as the caller passed
// it.
bool GlRenderer::ReadPixels(Camera& camera, int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Log::Error(fmt::format("cannot render a camera into an image of {}x{}", width, height));
        return false;
    }
    GLuint fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        // Fills items_ anew, so this does not depend on Render having run. The draw also adds to
        // stats_.
        CollectRenderers();
        Screen target;
        target.width = width;
        target.height = height;
        // Fills what lies outside the camera's rectangle with opaque black.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawCamera(camera, target);
        rgba.resize(size_t(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else {
        Log::Error("the driver refused an offscreen frame buffer; no camera image");
    }
    // Binds the window's frame buffer again before the offscreen one is deleted, on success and
    // failure alike.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &fbo);
    return ok;
}

// Copies the window's back buffer, bottom row first. Call it after Render and before the buffers
// are swapped, since a swap leaves the back buffer's content undefined.
bool GlRenderer::ReadFrame(int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return false;
    // The cast comes first so that the product is computed in size_t; 1920 x 1080 needs 8294400
    // bytes.
    rgba.resize(size_t(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The default frame buffer may carry no alpha; a screenshot is opaque either way.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

} // namespace engine::gl
