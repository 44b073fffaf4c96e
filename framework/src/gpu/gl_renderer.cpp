// The GPU frame renderer: the frame's quad list drawn with OpenGL ES 3.0 (or
// WebGL 2), looking like the software renderer's picture.
//
// Each quad becomes one instance of a four-vertex strip. Its geometry is
// decided here on the CPU in double precision, the way the software renderer
// decides it: an axis-aligned quad becomes the exact pixel rectangle its
// pixel-centre rule covers (whole-pixel corners, so GL's own rule covers the
// same pixels, ties included); a rotated one becomes its parallelogram grown by
// a pixel on every side, and the fragment shader computes each pixel's
// coverage from its distance to the four edges and drops those with none.
//
// The fragment shader samples with texelFetch and the software renderer's own
// integer arithmetic: 7-bit bilinear weights found the same way, rounding
// lerps in the same order, tint, opacity and coverage applied with the same
// rounded divisions by 255. Only the sample position is computed in single
// precision per fragment, so a weight can land one step apart where the
// double-precision position sits right on a rounding edge. The blend itself is
// GL's fixed-function blend.
//
// Consecutive quads that share texture, blend and clip are one run and one
// instanced draw call; a solid quad needs no texture and joins any run. All
// instances of a frame go into one orphaned buffer with one upload.

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "fw/gpu.h"
#include "fw/log.h"
#include "fw/quad_math.h"

namespace fw {

namespace {

// Picks the strip's corner by its number from the instance's own four, then maps target pixels to
// clip space. In a view 100 high, y 0 becomes -1, or +1 when flipped, which puts row 0 at the top
// of the window. Everything passed on is flat: the fragment shader needs the same values at each
// pixel of the quad. The locations 0 to 10 must match the attribute setup in setUp() and
// drawFrame().
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in float aCorner;
layout(location = 1) in vec4 aCorners01;
layout(location = 2) in vec4 aCorners23;
layout(location = 3) in vec4 aInv;
layout(location = 4) in vec2 aInvAt;
layout(location = 5) in vec2 aOrigin;
layout(location = 6) in vec4 aBounds;
layout(location = 7) in vec2 aEdgeScale;
layout(location = 8) in ivec4 aClamp;
layout(location = 9) in uvec4 aColor;
layout(location = 10) in uint aFlags;
uniform vec2 uView;
uniform float uFlipY;
flat out vec4 vInv;
flat out vec2 vInvAt;
flat out vec2 vOrigin;
flat out vec4 vBounds;
flat out vec2 vEdgeScale;
flat out ivec4 vClamp;
flat out uvec4 vColor;
flat out uint vFlags;
void main() {
    int k = int(aCorner);
    vec2 p = k == 0 ? aCorners01.xy : k == 1 ? aCorners01.zw : k == 2 ? aCorners23.xy : aCorners23.zw;
    float y = p.y / uView.y * 2.0 - 1.0;
    gl_Position = vec4(p.x / uView.x * 2.0 - 1.0, uFlipY > 0.5 ? -y : y, 0.0, 1.0);
    vInv = aInv;
    vInvAt = aInvAt;
    vOrigin = aOrigin;
    vBounds = aBounds;
    vEdgeScale = aEdgeScale;
    vClamp = aClamp;
    vColor = aColor;
    vFlags = aFlags;
}
)";

// Maps the pixel centre to texel space, finds the edge coverage, samples and tints. In tap(),
// position 2.25 becomes 288 in 128ths: texel 2 with weight 32 for texel 3. At the last texel, say
// 7 of 0 to 7, the index steps back to 6 and the weight is 128, so no texel outside the clamp is
// read. kFadeRoot exists because the blend multiplies by source alpha: colour and alpha both faded
// by k would give k squared, so each is faded by its root.
constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;
uniform sampler2D uTex;
uniform vec2 uView;
uniform float uFlipY;
flat in vec4 vInv;       // target pixel -> texel space: a, b, c, d
flat in vec2 vInvAt;     // texel position of vOrigin
flat in vec2 vOrigin;    // a target pixel position near the quad
flat in vec4 vBounds;    // umin, umax, vmin, vmax
flat in vec2 vEdgeScale; // texel units to pixels across the u and v edges
flat in ivec4 vClamp;    // texels sampled: x0, x1, y0, y1
flat in uvec4 vColor;    // solid: the premultiplied colour; textured: tint times opacity
flat in uint vFlags;
out vec4 fragColor;

const uint kSolid = 1u;
const uint kEdges = 2u;     // rotated: coverage from the edges, and the one-pass sampler
const uint kFadeFirst = 4u; // coverage fades the sample before the tint (normal, erase)
const uint kFadeRoot = 8u;  // source alpha is also a factor: fade by the root of the coverage

uvec4 div255(uvec4 x) {
    x += 128u;
    return (x + (x >> 8)) >> 8;
}
ivec4 lerp7(ivec4 l, ivec4 r, int w) { return l + (((r - l) * w + 64) >> 7); }
ivec4 texel(int x, int y) { return ivec4(round(texelFetch(uTex, ivec2(x, y), 0) * 255.0)); }
// The texel before a (clamped) sample position and the 7-bit weight of the one after.
ivec2 tap(float pos, int lo, int hi) {
    int v = int(pos * 128.0 + 0.5);
    int index = v >> 7;
    if (index > hi - 1) index = max(lo, hi - 1);
    return ivec2(index, min(128, v - index * 128));
}

void main() {
    vec2 c = vec2(gl_FragCoord.x, uFlipY > 0.5 ? uView.y - gl_FragCoord.y : gl_FragCoord.y) - vOrigin;
    float u = vInvAt.x + vInv.x * c.x + vInv.z * c.y;
    float v = vInvAt.y + vInv.y * c.x + vInv.w * c.y;
    uint k = 255u;
    if ((vFlags & kEdges) != 0u) {
        vec4 d = vec4(u - vBounds.x, vBounds.y - u, v - vBounds.z, vBounds.w - v) * vEdgeScale.xxyy;
        vec4 e = clamp(d + 0.5, 0.0, 1.0);
        k = uint(e.x * e.y * e.z * e.w * 255.0 + 0.5);
        if (k == 0u) discard;
    }
    uvec4 p;
    if ((vFlags & kSolid) != 0u) {
        p = vColor;
        if (k < 255u) p = div255(p * k);
    } else {
        float fx = clamp(u - 0.5, float(vClamp.x), float(vClamp.y));
        float fy = clamp(v - 0.5, float(vClamp.z), float(vClamp.w));
        ivec2 tx = tap(fx, vClamp.x, vClamp.y), ty = tap(fy, vClamp.z, vClamp.w);
        int x1 = min(tx.x + 1, vClamp.y), y1 = min(ty.x + 1, vClamp.w);
        ivec4 t00 = texel(tx.x, ty.x), t10 = texel(x1, ty.x), t01 = texel(tx.x, y1), t11 = texel(x1, y1);
        ivec4 s;
        if ((vFlags & kEdges) != 0u) s = lerp7(lerp7(t00, t01, ty.y), lerp7(t10, t11, ty.y), tx.y);
        else s = lerp7(lerp7(t00, t10, tx.y), lerp7(t01, t11, tx.y), ty.y);
        p = uvec4(s);
        bool first = (vFlags & kFadeFirst) != 0u;
        if (first && k < 255u) p = div255(p * k);
        p = div255(p * vColor);
        if (!first && k < 255u) {
            if ((vFlags & kFadeRoot) != 0u) k = uint(sqrt(float(k) / 255.0) * 255.0 + 0.5);
            p = div255(p * k);
        }
    }
    fragColor = vec4(p) / 255.0;
}
)";

// One quad as the shaders read it: an instance.
struct Instance {
    // Two vec4 attributes read these eight floats, x and y in turn. The order is the strip's:
    // first u with first v, second u with first v, first u with second v, then the last corner.
    float corners[8];  // the strip's four corners in target pixels
    float inv[4];      // target pixel -> texel space
    float invAt[2];    // texel position of `origin`
    float origin[2];
    float bounds[4];   // umin, umax, vmin, vmax
    // Filled in for rotated quads; it stays zero for axis-aligned ones, where the shader does not
    // look at it.
    float edgeScale[2];
    // First and last texel that may be sampled in x, then in y, both inclusive. Neighbours in a
    // shared picture cannot bleed in, since the sampler stays between them.
    std::int32_t clamp[4];
    std::uint8_t color[4];
    std::uint32_t flags;
};

// These bits must equal the constants of the same meaning in the fragment shader; changing one
// side alone would send quads down the wrong branch.
constexpr std::uint32_t kFlagSolid = 1, kFlagEdges = 2, kFlagFadeFirst = 4, kFlagFadeRoot = 8;

using detail::clampToInt;
using detail::finiteRect;
using detail::kMaxTexelCoord;
using detail::Map;

// Rounded division by 255 without a divide, for products of two bytes. A colour of 200 at opacity
// 128 gives 25600, which comes out as 100. The shader has the same function, so CPU and GPU round
// alike.
unsigned div255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Relies on OneMinusSrcColor being the last enumerator: a factor added after it would be refused
// here until this bound moves too.
bool validFactor(BlendFactor f) { return static_cast<unsigned>(f) <= static_cast<unsigned>(BlendFactor::OneMinusSrcColor); }
bool readsColour(BlendFactor f) {
    return f == BlendFactor::DstColor || f == BlendFactor::OneMinusDstColor || f == BlendFactor::OneMinusSrcColor;
}
// A fully clear source then leaves the destination as it is.
bool clearIsNoop(BlendFunc f) {
    // With a source of all zeros the source term vanishes, and each of these destination factors
    // is one, so the pixel keeps its value. With a factor such as Zero or SrcAlpha a clear source
    // still blackens the destination, so such quads must be drawn.
    return f.dst == BlendFactor::One || f.dst == BlendFactor::OneMinusSrcAlpha || f.dst == BlendFactor::OneMinusSrcColor;
}

GLenum glFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor: return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    }
    // Reached only by a value outside the enumeration, and prepare() has dropped quads with those
    // before any run is made.
    return GL_ONE;
}

// 64-bit hash of one row of texels, four words at a time.
std::uint64_t hashRow(const std::uint8_t* p, std::size_t n) {
    // The length is mixed into the starting values. Four independent lanes take 32 bytes a round
    // and the rest goes in byte by byte: a row of 10 texels is 40 bytes, one round and 8 single
    // bytes. The result decides whether a row is uploaded again.
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    std::uint64_t h[4] = {n, n ^ k, n + k, ~n};
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int lane = 0; lane < 4; ++lane) {
            std::uint64_t w;
            // memcpy reads the word without requiring the row to be aligned to eight bytes.
            std::memcpy(&w, p + i + lane * 8, 8);
            h[lane] = (h[lane] ^ w) * k;
            h[lane] ^= h[lane] >> 29;
        }
    std::uint64_t r = h[0] ^ (h[1] * 3) ^ (h[2] * 5) ^ (h[3] * 7);
    for (; i < n; ++i) r = (r ^ p[i]) * 0x100000001B3ull;
    r ^= r >> 31;
    return r * k;
}

}  // namespace

struct GlRenderer::Impl {
    // The GPU copy of one picture, with what is needed to tell which of its rows are out of date.
    struct Texture {
        GLuint name = 0;
        int width = 0, height = 0;
        std::uint64_t version = 0;
        // One hash per row, of the texels last uploaded; it must be updated together with the
        // texture, or a changed row would be taken for a current one.
        std::vector<std::uint64_t> rowHashes;
        // The value of the frame counter when the texture was last asked for; releaseUnused() goes
        // by it.
        std::uint64_t lastFrame = 0;
    };
    // A stretch of neighbouring instances drawn by one call. Runs keep the order of the quads,
    // because blending depends on it.
    struct Run {
        GLuint texture = 0;  // 0: solid quads only so far
        BlendFunc blend;
        bool clipped = false;
        PixelClip clip;
        // Index of the run's first entry in the instance list, and how many follow from there.
        std::size_t first = 0, count = 0;
    };

    GlRendererOptions options;
    bool ready = false;  // GL objects made in the current context
    GLuint program = 0, vao = 0, cornerBuffer = 0, instanceBuffer = 0, blank = 0;
    GLuint offscreenFbo = 0, offscreenTex = 0;
    int offscreenW = 0, offscreenH = 0;
    GLint viewLoc = -1, flipLoc = -1, texLoc = -1;
    GLint maxTextureSize = 0;
    // Size in bytes of the instance buffer's store. It grows to the largest frame so far and goes
    // back to zero when the GL objects are forgotten.
    std::size_t instanceCapacity = 0;

    // Keyed by the picture's address, which serves as an identity: the cache does not read the
    // picture through the key.
    std::unordered_map<const Image*, Texture> textures;
    // Counts calls of drawFrame(), so an off-screen draw() that gets that far counts as a frame of
    // its own.
    std::uint64_t frame = 0;
    GpuFrameStats stats;
    std::vector<Instance> instances;
    std::vector<Run> runs;
    std::set<std::string> logged;
    std::unique_ptr<RenderBackend> software;  // draw()'s fallback

    // One line per reason in the life of the renderer.
    void note(const std::string& key, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
        if (!logged.insert(key).second) return;
        std::va_list args;
        va_start(args, fmt);
        logv(fmt, args);
        va_end(args);
    }

    bool setUp(std::string* why);
    void forget();
    void deleteAll();
    bool prepare(const DrawQuad& q, int w, int h, const Image* target);
    GLuint textureFor(const Image& img, std::uint64_t version);
    bool drawFrame(std::span<const DrawQuad> quads, int w, int h, bool flipY, const Color4B* clear, const Image* target);
    // The override can only lower the limit: with a GPU maximum of 8192, an override of 1024 gives
    // 1024 and one of 16384 still gives 8192.
    int textureLimit() const {
        return options.maxTextureSizeOverride > 0 ? std::min<int>(maxTextureSize, options.maxTextureSizeOverride)
                                                  : maxTextureSize;
    }
};

namespace {

// Returns a shader the caller must delete, or 0 with the reason in `why`. Only the first line of
// the driver's log is kept, so that the reason fits one log line.
GLuint compile(GLenum kind, const char* source, std::string* why) {
    const GLuint s = glCreateShader(kind);
    if (!s) {
        *why = "glCreateShader failed";
        return 0;
    }
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return s;
    char info[512] = {};
    glGetShaderInfoLog(s, sizeof info, nullptr, info);
    std::string first(info);
    first = first.substr(0, first.find('\n'));
    *why = std::string(kind == GL_VERTEX_SHADER ? "the vertex" : "the fragment") + " shader did not compile: " + first;
    glDeleteShader(s);
    return 0;
}

}  // namespace

// Checks the context, then builds the program, the vertex array and the blank texture. It needs a
// current context. When it fails it deletes the GL objects it had made and leaves `ready` false,
// so a later draw can try again.
bool GlRenderer::Impl::setUp(std::string* why) {
    // Without a current context glGetString returns null, which makes it the test for one.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        *why = "no GL context is current";
        return false;
    }
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    // Clears errors left by earlier calls, and the one an older context raises for the version
    // query above, so that the check at the end sees just this function's own. The count is
    // bounded because a broken context may go on reporting errors.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // Browsers name WebGL 2 in the version ("OpenGL ES 3.0 (WebGL 2.0 ...)").
    if (major < 3 && !std::strstr(version, "OpenGL ES 3") && !std::strstr(version, "WebGL 2")) {
        *why = std::string("the context is not OpenGL ES 3 (") + version + ")";
        return false;
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, why);
    if (!vs) return false;
    const std::string& fragment = options.fragmentShaderOverride;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment.empty() ? kFragmentShader : fragment.c_str(), why);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader lives on until its program is deleted, so both can be given up here
    // whether or not the link succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char info[512] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        std::string first(info);
        *why = "the shaders did not link: " + first.substr(0, first.find('\n'));
        glDeleteProgram(program);
        program = 0;
        return false;
    }
    viewLoc = glGetUniformLocation(program, "uView");
    flipLoc = glGetUniformLocation(program, "uFlipY");
    texLoc = glGetUniformLocation(program, "uTex");

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    // The corner number is the one attribute per vertex (WebGL wants one).
    const float corners[4] = {0, 1, 2, 3};
    glGenBuffers(1, &cornerBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 1, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &instanceBuffer);
    // A divisor of 1 moves these attributes on once per instance and not per corner. Their
    // pointers are not set here, since they depend on where each run starts; drawFrame() sets
    // them.
    for (GLuint loc = 1; loc <= 10; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);

    // Bound under runs of solid quads, which sample nothing, so no unit is left without a texture.
    glGenTextures(1, &blank);
    glBindTexture(GL_TEXTURE_2D, blank);
    const std::uint8_t clearTexel[4] = {0, 0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clearTexel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    instanceCapacity = 0;
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "setting up failed (GL error 0x%04x)", e);
        *why = buf;
        // Also forgets the names, so nothing half built is used by the next attempt.
        deleteAll();
        return false;
    }
    ready = true;
    return true;
}

// Every GL name is gone with its context: nothing to delete.
void GlRenderer::Impl::forget() {
    // The log keys, the options and the software renderer hold no GL names and stay. The next draw
    // finds `ready` false and sets everything up again.
    ready = false;
    program = vao = cornerBuffer = instanceBuffer = blank = offscreenFbo = offscreenTex = 0;
    offscreenW = offscreenH = 0;
    instanceCapacity = 0;
    textures.clear();
}

// Needs the context that made the objects to be current. It ends in forget(), so a second call
// finds nothing left to delete.
void GlRenderer::Impl::deleteAll() {
    for (auto& [image, t] : textures) glDeleteTextures(1, &t.name);
    if (blank) glDeleteTextures(1, &blank);
    if (offscreenTex) glDeleteTextures(1, &offscreenTex);
    if (offscreenFbo) glDeleteFramebuffers(1, &offscreenFbo);
    if (cornerBuffer) glDeleteBuffers(1, &cornerBuffer);
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (program) glDeleteProgram(program);
    forget();
}

// The picture's texture with its current texels: uploaded whole the first
// time, afterwards only the rows whose hash changed. 0 when it cannot be one.
GLuint GlRenderer::Impl::textureFor(const Image& img, std::uint64_t version) {
    const int limit = textureLimit();
    if (img.width > limit || img.height > limit) {
        note("too-large", "gpu: a %dx%d picture is larger than the GPU's %d texels a side; drawing the frame in software",
             img.width, img.height, limit);
        return 0;
    }
    // Creates an empty entry for a picture not seen before; its name of 0 leads to the full upload
    // below.
    Texture& t = textures[&img];
    // Set before the early return, so that a texture which needs no upload still counts as used in
    // this frame.
    t.lastFrame = frame;
    // Version 0 promises nothing, so its rows are compared every time.
    if (t.name && version != 0 && t.version == version && t.width == img.width && t.height == img.height) return t.name;
    const std::size_t rowBytes = static_cast<std::size_t>(img.width) * 4;
    glActiveTexture(GL_TEXTURE1);  // uploads leave unit 0's binding, which the runs track, alone
    if (!t.name || t.width != img.width || t.height != img.height) {
        // When only the size changed the name is kept and glTexImage2D gives it new storage.
        if (!t.name) glGenTextures(1, &t.name);
        glBindTexture(GL_TEXTURE_2D, t.name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
        stats.bytesUploaded += img.pixels.size();
        t.width = img.width, t.height = img.height;
        t.rowHashes.resize(static_cast<std::size_t>(img.height));
        // The whole picture has just gone up, so each row's hash is recorded for the comparison
        // next time.
        for (int y = 0; y < img.height; ++y) t.rowHashes[static_cast<std::size_t>(y)] = hashRow(img.row(y), rowBytes);
    } else {
        glBindTexture(GL_TEXTURE_2D, t.name);
        // If rows 3 to 5 of ten changed, the scan stops at 3, the inner loop runs on to row 6,
        // finds it unchanged, and rows 3 to 5 go up in one call. The scan then goes on at row 7.
        for (int y = 0; y < img.height;) {
            const std::uint64_t h = hashRow(img.row(y), rowBytes);
            if (h == t.rowHashes[static_cast<std::size_t>(y)]) {
                ++y;
                continue;
            }
            // Consecutive changed rows go up as one rectangle.
            int end = y;
            for (std::uint64_t hh = h;;) {
                t.rowHashes[static_cast<std::size_t>(end)] = hh;
                if (++end == img.height) break;
                hh = hashRow(img.row(end), rowBytes);
                if (hh == t.rowHashes[static_cast<std::size_t>(end)]) break;
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, img.width, end - y, GL_RGBA, GL_UNSIGNED_BYTE, img.row(y));
            stats.bytesUploaded += rowBytes * static_cast<std::size_t>(end - y);
            y = end + 1;  // row `end` was hashed and found unchanged
        }
    }
    glActiveTexture(GL_TEXTURE0);
    // Recorded after the upload or the comparison, so the next call with the same non-zero version
    // and size can skip the hashing.
    t.version = version;
    return t.name;
}

// One quad checked and turned into an instance (false: the frame cannot be drawn here).
bool GlRenderer::Impl::prepare(const DrawQuad& q, int w, int h, const Image* target) {
    // True means the frame can go on, even when this quad was skipped because it is malformed or
    // would change nothing. False comes only from a picture that cannot become a texture, and then
    // the whole frame has to be drawn elsewhere. Quads must come in drawing order, as each joins
    // or follows the last run.
    if (!validFactor(q.blend.src) || !validFactor(q.blend.dst)) {
        note("bad-blend", "gpu: skipped a quad with blend factors %u/%u", static_cast<unsigned>(q.blend.src),
             static_cast<unsigned>(q.blend.dst));
        return true;
    }
    const Affine& t = q.toTarget;
    const Map toTarget{t.a, t.b, t.c, t.d, t.tx, t.ty};
    if (!finiteRect(q.dest) || !toTarget.finite()) {
        note("non-finite", "gpu: skipped a quad with a non-finite transform or rectangle");
        return true;
    }
    if (!(q.dest.size.width > 0) || !(q.dest.size.height > 0)) return true;

    Instance in{};
    // Textured: tint times opacity; solid: the premultiplied colour (the same numbers).
    const unsigned op = q.color.a;
    // Red 200 at opacity 128 is stored as 100. The shader multiplies a texel by this colour, or
    // writes it directly for a solid quad.
    in.color[0] = static_cast<std::uint8_t>(div255(q.color.r * op));
    in.color[1] = static_cast<std::uint8_t>(div255(q.color.g * op));
    in.color[2] = static_cast<std::uint8_t>(div255(q.color.b * op));
    in.color[3] = static_cast<std::uint8_t>(op);
    double umin, umax, vmin, vmax;
    Map local;  // texel space -> local points
    if (q.image) {
        const Image& img = *q.image;
        if (img.empty()) return true;
        if (img.pixels.size() != static_cast<std::size_t>(img.width) * img.height * 4) {
            note("bad-image", "gpu: skipped a quad whose picture %dx%d has %zu bytes", img.width, img.height,
                 img.pixels.size());
            return true;
        }
        // The target's own pixels are being replaced by this draw, so it cannot serve as a source
        // at the same time.
        if (&img == target) {
            note("self", "gpu: a picture cannot be drawn into itself; quad skipped");
            return true;
        }
        const Rect& r = q.src;
        if (!finiteRect(r)) {
            note("non-finite", "gpu: skipped a quad with a non-finite transform or rectangle");
            return true;
        }
        if (!(r.size.width > 0) || !(r.size.height > 0)) return true;
        if (std::fabs(r.minX()) > kMaxTexelCoord || std::fabs(r.maxX()) > kMaxTexelCoord ||
            std::fabs(r.minY()) > kMaxTexelCoord || std::fabs(r.maxY()) > kMaxTexelCoord) {
            note("bad-src", "gpu: skipped a quad whose source rectangle lies far outside its picture");
            return true;
        }
        const detail::TexelSpan span = detail::texelsTouched(r, img.width, img.height);
        // No texel of the picture lies under the source rectangle, so there is nothing to sample.
        if (span.x1 < span.x0 || span.y1 < span.y0) return true;
        in.clamp[0] = span.x0, in.clamp[1] = span.x1, in.clamp[2] = span.y0, in.clamp[3] = span.y1;
        umin = r.minX(), umax = r.maxX(), vmin = r.minY(), vmax = r.maxY();
        local = detail::sourceToLocal(r, q.dest, q.flipX, q.flipY);
        // At opacity 0 the tinted sample is zero in all four channels, and this blend then leaves
        // each pixel as it was.
        if (clearIsNoop(q.blend) && op == 0) return true;
    } else {
        in.flags |= kFlagSolid;
        if (clearIsNoop(q.blend) && (in.color[0] | in.color[1] | in.color[2] | in.color[3]) == 0) return true;
        // A solid quad has no texels, so the edges of its destination rectangle take the place of
        // the texel bounds.
        umin = q.dest.minX(), umax = q.dest.maxX(), vmin = q.dest.minY(), vmax = q.dest.maxY();
    }

    // One map from texel space to target pixels. All geometry below comes from it and its inverse,
    // in double precision until the instance is filled.
    Map fwd = toTarget * local;
    const bool axisAligned = snapAxisAligned(fwd);
    const double det = fwd.det();
    if (!fwd.finite() || !std::isfinite(det)) {
        note("non-finite", "gpu: skipped a quad with a non-finite transform or rectangle");
        return true;
    }
    // A determinant of zero means the quad has collapsed to a line or a point: it has no area, and
    // there is no inverse to sample with.
    if (det == 0) return true;
    // The inverse takes target pixels back to texels. For a scale of 2 and a shift of 10, inv.a is
    // 0.5 and inv.tx is -5, so pixel 10 lands on texel position 0.
    Map inv{fwd.d / det, -fwd.b / det, -fwd.c / det, fwd.a / det, 0, 0};
    inv.tx = -(inv.a * fwd.tx + inv.c * fwd.ty);
    inv.ty = -(inv.b * fwd.tx + inv.d * fwd.ty);
    if (!inv.finite()) return true;

    double ox, oy;  // the pixel position the shader measures from, near the quad
    if (axisAligned) {
        // A mirrored quad has its ends the wrong way round and they are swapped for the rectangle
        // alone. The inverse keeps its negative scale, so the texels still come out mirrored.
        double X0 = fwd.a * umin + fwd.tx, X1 = fwd.a * umax + fwd.tx;
        double Y0 = fwd.d * vmin + fwd.ty, Y1 = fwd.d * vmax + fwd.ty;
        if (X0 > X1) std::swap(X0, X1);
        if (Y0 > Y1) std::swap(Y0, Y1);
        // A pixel belongs to the quad when its centre lies at or after the first edge and before
        // the second. From 1.5 to 3.5 this gives 1 and 3, so pixels 1 and 2 are covered: centre
        // 1.5 counts, centre 3.5 does not. Two quads sharing an edge thus neither overlap nor
        // leave a gap.
        const int px0 = clampToInt(std::ceil(X0 - 0.5), 0, w), px1 = clampToInt(std::ceil(X1 - 0.5), 0, w);
        const int py0 = clampToInt(std::ceil(Y0 - 0.5), 0, h), py1 = clampToInt(std::ceil(Y1 - 0.5), 0, h);
        // Empty when the quad is off the target or so thin that it holds no pixel centre.
        if (px1 <= px0 || py1 <= py0) return true;
        const float xs[2] = {static_cast<float>(px0), static_cast<float>(px1)};
        const float ys[2] = {static_cast<float>(py0), static_cast<float>(py1)};
        // Bit 0 of the corner number picks x and bit 1 picks y, which is the order the strip
        // expects.
        for (int k = 0; k < 4; ++k) in.corners[2 * k] = xs[k & 1], in.corners[2 * k + 1] = ys[k >> 1];
        ox = px0, oy = py0;
    } else {
        // The parallelogram grown by a pixel across each edge: room for the soft fringe.
        const double gu = std::hypot(inv.a, inv.c), gv = std::hypot(inv.b, inv.d);
        // gu and gv are how far u and v move over one pixel straight across their edges. At twice
        // the size, a pixel is half a texel, so the bounds grow by 0.5 on each side.
        const double us[2] = {umin - gu, umax + gu}, vs[2] = {vmin - gv, vmax + gv};
        double lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
        double hi[2] = {-lo[0], -lo[1]};
        for (int k = 0; k < 4; ++k) {
            const double u = us[k & 1], v = vs[k >> 1];
            const double x = fwd.a * u + fwd.c * v + fwd.tx, y = fwd.b * u + fwd.d * v + fwd.ty;
            lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x), lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
            in.corners[2 * k] = static_cast<float>(x);
            in.corners[2 * k + 1] = static_cast<float>(y);
        }
        // Drops a quad whose bounding box lies wholly outside the target, before any texture work
        // is done for it.
        if (!(hi[0] > 0) || !(lo[0] < w) || !(hi[1] > 0) || !(lo[1] < h)) return true;
        // Parallelograms far larger than the target: GL clips them, but the
        // corners must stay where single precision still places them well.
        if (std::max({std::fabs(lo[0]), std::fabs(hi[0]), std::fabs(lo[1]), std::fabs(hi[1])}) > 1e7) {
            note("huge", "gpu: skipped a rotated quad reaching %g pixels off the target", std::max(std::fabs(lo[0]), std::fabs(hi[0])));
            return true;
        }
        in.flags |= kFlagEdges;
        // Turns texel distances into pixels: at twice the size gu is 0.5 and the scale 2, so 0.25
        // texels inside an edge is half a pixel. The shader adds 0.5 and clamps, which gives full
        // coverage there and half coverage right on the edge.
        in.edgeScale[0] = static_cast<float>(1.0 / gu);
        in.edgeScale[1] = static_cast<float>(1.0 / gv);
        // Tells the shader where coverage goes in. These two blends fade the sample before the
        // tint, the others after it; the order matters because each step rounds.
        const bool fadeable = q.blend == kBlendNormal || q.blend == kBlendErase;
        if (fadeable) in.flags |= kFlagFadeFirst;
        else if (q.blend.src == BlendFactor::SrcAlpha && !readsColour(q.blend.dst)) in.flags |= kFlagFadeRoot;
        // The middle of the bounding box. The shader works with offsets from this point, which
        // stay small enough for single precision even when the quad lies far from pixel 0.
        ox = std::clamp(std::floor((lo[0] + hi[0]) / 2), -1e7, 1e7);
        oy = std::clamp(std::floor((lo[1] + hi[1]) / 2), -1e7, 1e7);
    }
    in.inv[0] = static_cast<float>(inv.a), in.inv[1] = static_cast<float>(inv.b);
    in.inv[2] = static_cast<float>(inv.c), in.inv[3] = static_cast<float>(inv.d);
    in.origin[0] = static_cast<float>(ox), in.origin[1] = static_cast<float>(oy);
    // Worked out in double precision before narrowing: the large terms cancel here and not in the
    // shader, where their rounding would shift the sample.
    in.invAt[0] = static_cast<float>(inv.a * ox + inv.c * oy + inv.tx);
    in.invAt[1] = static_cast<float>(inv.b * ox + inv.d * oy + inv.ty);
    in.bounds[0] = static_cast<float>(umin), in.bounds[1] = static_cast<float>(umax);
    in.bounds[2] = static_cast<float>(vmin), in.bounds[3] = static_cast<float>(vmax);

    PixelClip clip{0, 0, w, h};
    if (q.clipped) {
        // Cut to the target, so that clips which differ only outside it compare equal and can
        // share a run.
        clip = {std::max(0, q.clip.x0), std::max(0, q.clip.y0), std::min(w, q.clip.x1), std::min(h, q.clip.y1)};
        if (clip.x1 <= clip.x0 || clip.y1 <= clip.y0) return true;
    }
    GLuint texture = 0;
    if (q.image) {
        // Comes after the other checks, so a skipped quad costs no hashing or upload.
        texture = textureFor(*q.image, q.imageVersion);
        if (!texture) return false;
    }
    // A solid quad samples nothing, so it joins whatever run is open.
    Run* run = runs.empty() ? nullptr : &runs.back();
    // Picture A, a solid quad and A again make one run if blend and clip agree. With A, a solid
    // quad and picture B, the solid one joins A and B opens a new run. Clips are compared only
    // when the quad is clipped.
    if (!run || run->blend != q.blend || run->clipped != q.clipped || (q.clipped && run->clip != clip) ||
        (texture && run->texture && run->texture != texture)) {
        runs.push_back(Run{texture, q.blend, q.clipped, clip, instances.size(), 0});
        // Taken again after the push, which may have moved the list in memory.
        run = &runs.back();
    }
    // Gives a run opened by solid quads the first texture that joins it; later quads must then use
    // the same one.
    if (texture) run->texture = texture;
    ++run->count;
    instances.push_back(in);
    return true;
}

// Draws into the framebuffer the caller has bound. All quads are prepared and their textures
// uploaded before the viewport, the clear or a draw touches it, so a false return leaves its
// pixels as they were. A null `clear` keeps the present contents, and `target` names the picture
// being drawn into, if there is one. `flipY` puts row 0 at GL's top row.
bool GlRenderer::Impl::drawFrame(std::span<const DrawQuad> quads, int w, int h, bool flipY, const Color4B* clear,
                                 const Image* target) {
    stats = GpuFrameStats{};
    ++frame;
    if (!ready) {
        std::string why;
        if (!setUp(&why)) {
            note("setup:" + why, "gpu: cannot draw on the GPU: %s", why.c_str());
            return false;
        }
    }
    // An empty target counts as drawn: nothing is left for a fallback to do.
    if (w <= 0 || h <= 0) return true;
    instances.clear();
    runs.clear();
    // Uploads happen while quads are prepared, so rows must be declared tightly packed before the
    // loop.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const auto begun = std::chrono::steady_clock::now();
    for (const DrawQuad& q : quads)
        if (!prepare(q, w, h, target)) return false;
    // This time includes hashing rows and issuing texture uploads, not just the geometry.
    stats.prepareMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
    // Counts the quads that became instances; skipped ones are left out.
    stats.quads = instances.size();
    stats.runs = static_cast<int>(runs.size());

    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    // glClear obeys both the scissor box and the colour mask, so these two are reset before it.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (clear) {
        const unsigned a = clear->a;
        // The clear colour is premultiplied with the same rounding as the quads: white at alpha
        // 128 clears to 128 in all four channels.
        glClearColor(div255(clear->r * a) / 255.f, div255(clear->g * a) / 255.f, div255(clear->b * a) / 255.f, a / 255.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (runs.empty()) return true;

    glUseProgram(program);
    glUniform2f(viewLoc, static_cast<float>(w), static_cast<float>(h));
    glUniform1f(flipLoc, flipY ? 1.f : 0.f);
    // Unit 0 is the one the runs bind to; uploads use unit 1.
    glUniform1i(texLoc, 0);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const std::size_t bytes = instances.size() * sizeof(Instance);
    // A fresh store each frame (the driver need not wait for the last frame's draws), then one upload.
    instanceCapacity = std::max(bytes, instanceCapacity);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    // Only the part this frame fills is sent; the rest of the store stays undefined and no run
    // reaches it.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glActiveTexture(GL_TEXTURE0);

    GLuint bound = 0;
    // A default BlendFunc equals the normal blend, so comparing alone would leave a first normal
    // run without its factors set.
    bool haveBlend = false, scissorOn = false;
    BlendFunc blend;
    PixelClip scissor{};
    for (const Run& r : runs) {
        if (!haveBlend || r.blend != blend) {
            blend = r.blend;
            haveBlend = true;
            // Alpha follows the colour's factors, except that a colour filter composes it as source over.
            const bool filter = readsColour(blend.src) || readsColour(blend.dst);
            // For the inverting blend, colour uses one minus the destination colour while alpha
            // uses one and one minus source alpha, so the frame's alpha is not inverted with it.
            glBlendFuncSeparate(glFactor(blend.src), glFactor(blend.dst), filter ? GL_ONE : glFactor(blend.src),
                                filter ? GL_ONE_MINUS_SRC_ALPHA : glFactor(blend.dst));
        }
        if (r.clipped != scissorOn) {
            scissorOn = r.clipped;
            if (scissorOn) glEnable(GL_SCISSOR_TEST);
            else glDisable(GL_SCISSOR_TEST);
        }
        if (r.clipped && r.clip != scissor) {
            scissor = r.clip;
            // Scissor boxes count from the bottom row when the frame is upside down in GL.
            const int y = flipY ? h - r.clip.y1 : r.clip.y0;
            // In a flipped frame 1000 high, a clip from row 100 to row 300 starts at GL row 700
            // and is 200 high.
            glScissor(r.clip.x0, y, r.clip.x1 - r.clip.x0, r.clip.y1 - r.clip.y0);
        }
        // Solid runs keep whatever texture is bound, which saves a switch; the blank one serves
        // when nothing has been bound yet in this frame.
        const GLuint want = r.texture ? r.texture : (bound ? bound : blank);
        if (want != bound) {
            glBindTexture(GL_TEXTURE_2D, want);
            bound = want;
            ++stats.textureSwitches;
        }
        // OpenGL ES 3.0 has no draw call that starts at a given instance, so the attribute
        // pointers are moved to the run's first instance. A run starting at instance 5 has its
        // pointers five strides into the buffer.
        const auto base = static_cast<std::uintptr_t>(r.first * sizeof(Instance));
        auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
        constexpr GLsizei stride = sizeof(Instance);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, corners)));
        // Sixteen bytes on are the third and fourth corners, after four floats.
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, corners) + 16));
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, inv)));
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, invAt)));
        glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, origin)));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, bounds)));
        glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, edgeScale)));
        // The integer form hands these to the shader as whole numbers. glVertexAttribPointer would
        // turn them into floats, which do not match the shader's integer inputs.
        glVertexAttribIPointer(8, 4, GL_INT, stride, at(offsetof(Instance, clamp)));
        glVertexAttribIPointer(9, 4, GL_UNSIGNED_BYTE, stride, at(offsetof(Instance, color)));
        glVertexAttribIPointer(10, 1, GL_UNSIGNED_INT, stride, at(offsetof(Instance, flags)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(r.count));
        ++stats.drawCalls;
    }
    // Left off so that a clear or a draw by other code is not cut to the last run's box.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    return true;
}

std::unique_ptr<GlRenderer> GlRenderer::create() { return create(GlRendererOptions{}); }

// Needs a current OpenGL ES 3 or WebGL 2 context. The whole setup runs here, so a null result with
// one log line tells the caller at start-up to draw by other means.
std::unique_ptr<GlRenderer> GlRenderer::create(const GlRendererOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    std::string why;
    if (!impl->setUp(&why)) {
        log("gpu: no GPU renderer: %s", why.c_str());
        return nullptr;
    }
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Deletes its GL objects: destroy it while its context is current (or after contextLost).
GlRenderer::~GlRenderer() {
    if (impl_->ready) impl_->deleteAll();
}

// Draws flipped into the framebuffer bound at the call, after clearing it. On false the caller has
// to produce the frame itself; if the failure was a GL error found afterwards, the framebuffer may
// already hold part of the drawing.
bool GlRenderer::drawToFramebuffer(std::span<const DrawQuad> quads, int w, int h, Color4B clear) {
    if (!impl_->drawFrame(quads, w, h, true, &clear, nullptr)) return false;
#if !defined(__EMSCRIPTEN__)
    // (A browser answers glGetError only after a round trip to its GPU process: not every frame there.)
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        impl_->note("frame-error", "gpu: the frame failed on the GPU (GL error 0x%04x); drawing it in software", e);
        return false;
    }
#endif
    return true;
}

// Draws over what the picture already holds: its pixels go up to an off-screen texture, the quads
// are drawn on it and the result is read back. The picture is not changed until all of that has
// worked, so the software renderer, which takes over after a failure, starts from the original
// pixels.
void GlRenderer::draw(std::span<const DrawQuad> quads, Image& target) {
    if (target.empty()) return;
    Impl& d = *impl_;
    if (target.pixels.size() != static_cast<std::size_t>(target.width) * target.height * 4) {
        d.note("bad-target", "gpu: target picture %dx%d has %zu bytes, not drawing", target.width, target.height,
               target.pixels.size());
        return;
    }
    auto software = [&] {
        if (!d.software) d.software = makeSoftwareRenderer(1);
        d.software->draw(quads, target);
    };
    // After contextLost() this is where the GL objects are made again, in the context current now.
    if (!d.ready) {
        std::string why;
        if (!d.setUp(&why)) {
            d.note("setup:" + why, "gpu: cannot draw on the GPU: %s", why.c_str());
            return software();
        }
    }
    if (target.width > d.textureLimit() || target.height > d.textureLimit()) {
        d.note("target-too-large", "gpu: a %dx%d target is larger than the GPU's %d texels a side; drawing in software",
               target.width, target.height, d.textureLimit());
        return software();
    }
    GLint previous = 0;
    // The caller's framebuffer is put back further down whether the drawing worked or not.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // The target's pixels are the framebuffer's, top row first (drawn without the flip).
    if (!d.offscreenFbo) glGenFramebuffers(1, &d.offscreenFbo);
    if (!d.offscreenTex) glGenTextures(1, &d.offscreenTex);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, d.offscreenTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The storage is kept between calls of the same size, where replacing the texels is enough.
    if (d.offscreenW != target.width || d.offscreenH != target.height) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, target.width, target.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     target.pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        d.offscreenW = target.width, d.offscreenH = target.height;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        target.pixels.data());
    }
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, d.offscreenFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d.offscreenTex, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok) d.note("fbo", "gpu: the off-screen framebuffer is incomplete; drawing in software");
    // No clear colour is passed, since the picture's present contents must stay under the quads.
    // Passing the target lets prepare() skip quads that would sample it.
    ok = ok && d.drawFrame(quads, target.width, target.height, false, nullptr, &target);
    Image back(target.width, target.height);
    if (ok) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Drawn without the flip, the target's top row is GL's row 0, so the bytes come back in
        // the picture's own order and need no turning.
        glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, back.pixels.data());
        if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
            d.note("frame-error", "gpu: the frame failed on the GPU (GL error 0x%04x); drawing it in software", e);
            ok = false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!ok) return software();
    target.pixels = std::move(back.pixels);
}

// Works on the picture's memory alone and makes no GL call. The colour is premultiplied: red 200
// at alpha 128 is stored as 100.
void GlRenderer::clear(Image& target, Color4B color) {
    if (target.empty() || target.pixels.size() != static_cast<std::size_t>(target.width) * target.height * 4) return;
    const unsigned a = color.a;
    const std::uint8_t p[4] = {static_cast<std::uint8_t>(div255(color.r * a)), static_cast<std::uint8_t>(div255(color.g * a)),
                               static_cast<std::uint8_t>(div255(color.b * a)), static_cast<std::uint8_t>(a)};
    for (std::size_t i = 0; i < target.pixels.size(); i += 4) std::memcpy(target.pixels.data() + i, p, 4);
}

// Reads from the framebuffer bound for reading at the call, from its bottom left corner. The
// caller's picture is replaced only when the read succeeded.
bool GlRenderer::readFramebuffer(int w, int h, Image& out) {
    if (w <= 0 || h <= 0) return false;
    Image img(w, h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        impl_->note("read", "gpu: reading the framebuffer failed (GL error 0x%04x)", e);
        return false;
    }
    // GL's rows run bottom up.
    out = Image(w, h);
    for (int y = 0; y < h; ++y) std::memcpy(out.row(y), img.row(h - 1 - y), static_cast<std::size_t>(w) * 4);
    return true;
}

// Call it when the context is gone. Deleting the old names later, in a new context, could hit
// objects that happen to have the same numbers.
void GlRenderer::contextLost() { impl_->forget(); }

// Drops the textures that the latest drawFrame() did not ask for; a picture drawn again later is
// uploaded whole. After an off-screen draw(), that draw is the latest frame, so textures used just
// by the window's frame before it go too.
void GlRenderer::releaseUnused() {
    Impl& d = *impl_;
    for (auto it = d.textures.begin(); it != d.textures.end();) {
        if (it->second.lastFrame == d.frame) {
            ++it;
            continue;
        }
        // The GL texture is deleted while its name is still at hand; erase() then gives the
        // iterator to go on with.
        if (d.ready) glDeleteTextures(1, &it->second.name);
        it = d.textures.erase(it);
    }
}

void GlRenderer::flush() { glFlush(); }
void GlRenderer::finish() { glFinish(); }

// Refers to the renderer's own record, which the next drawFrame() resets, so copy it to keep the
// numbers.
const GpuFrameStats& GlRenderer::lastFrame() const { return impl_->stats; }

// Counts four bytes a texel for the cached pictures. The off-screen target, the blank texture and
// the instance buffer are not included.
std::size_t GlRenderer::textureBytes() const {
    std::size_t n = 0;
    for (const auto& [image, t] : impl_->textures) n += static_cast<std::size_t>(t.width) * t.height * 4;
    return n;
}

std::size_t GlRenderer::textureCount() const { return impl_->textures.size(); }

}  // namespace fw
