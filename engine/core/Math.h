// Small value types for 3D math: vectors, colours, quaternions, 4x4 matrices, rays and boxes.
//
// Conventions: left-handed, y up, z away from the viewer. Euler angles are degrees, applied z, then
// x, then y. Matrices are column-major (m[column][row]) so they upload to GL as they are.
// Deliberately left out: SIMD, double precision, general linear algebra.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    // Compares the floats exactly, so results reached by different arithmetic can differ in the
    // last bit and count as unequal.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    // t is not clamped: values outside 0..1 extrapolate. From (0, 0) to (2, 4), t = 1.5 gives (3,
    // 6).
    static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    // Returns a reference, so a component can be assigned by index. As in the const overload, an
    // index other than 0 or 1 selects z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Avoids the square root; compare it with a squared distance.
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    // A vector no longer than 1e-12 gives the zero vector instead of a division by almost nothing,
    // so callers can't assume the result has unit length.
    Vec3 Normalized() const {
        float l = Length();
        return l > 1e-12f ? *this / l : Vec3{};
    }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments matters, since swapping them negates the result. Cross(Right(),
    // Up()) gives (0, 0, 1), which is Forward().
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static constexpr Vec3 Min(Vec3 a, Vec3 b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    }
    static constexpr Vec3 Max(Vec3 a, Vec3 b) {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
};
constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vec4(Vec3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr Vec3 xyz() const { return {x, y, z}; }
    constexpr bool operator==(const Vec4&) const = default;
};

// An 8-bit RGBA colour, as records, files and mesh vertices store them.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Color32&) const = default;
};

// A colour as four floats 0..1, as materials hold them.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // Not explicit, so a Color32 can be passed wherever a Color is expected. Dividing by 255 maps
    // 255 to exactly 1.
    constexpr Color(Color32 c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    constexpr bool operator==(const Color&) const = default;
    // Alpha is scaled along with the colour channels, so halving opaque white gives (0.5, 0.5,
    // 0.5, 0.5).
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color32 ToColor32() const {
        // Clamping first keeps the product within a byte's range. Rounding rather than truncating
        // lets a byte survive the trip through Color even if its float lands just below the whole
        // number; 0.5 becomes 127.5 and then 128.
        auto q = [](float v) {
            return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        return {q(r), q(g), q(b), q(a)};
    }
    // b + a * -1 stands in for b - a, as Color has no subtraction. Alpha is blended too, and t is
    // not clamped.
    static constexpr Color Lerp(Color a, Color b, float t) { return a + (b + a * -1.0f) * t; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Compares components, not rotations: q and -q turn a vector the same way but are unequal
    // here.
    constexpr bool operator==(const Quat&) const = default;
    static constexpr Quat Identity() { return {}; }
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Rotation by z, then x, then y (degrees).
    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    static Quat Slerp(Quat a, Quat b, float t);
    Vec3 EulerAngles() const;
    // This is the conjugate, which equals the inverse only at unit length. For (0, 0, 0, 2) the
    // product with it has w = 4 instead of 1, so normalize a drifted quaternion first.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const;
    // In a * b the right operand acts first: (a * b) * v equals a * (b * v) for unit quaternions.
    // Swapping the operands generally gives a different rotation.
    Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Rotates v without building a matrix; the quaternion must have unit length. For 90 degrees
    // about y, q = (0, 0.707, 0) and w = 0.707: v = (0, 0, 1) gives t = (1.414, 0, 0), v + t * w =
    // (1, 0, 1), and the last cross product adds (0, 0, -1), leaving (1, 0, 0).
    Vec3 operator*(Vec3 v) const {
        Vec3 q{x, y, z};
        Vec3 t = Vec3::Cross(q, v) * 2.0f;
        return v + t * w + Vec3::Cross(q, t);
    }
};

struct Mat4 {
    // Each inner brace is a column, not a row; the identity looks the same either way, but other
    // literals would not.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Mat4 Identity() { return {}; }
    static Mat4 Translate(Vec3 t);
    static Mat4 Scale(Vec3 s);
    static Mat4 Rotate(Quat q);
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    // Projection into GL clip space for a left-handed view (camera looks along +z).
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    static Mat4 Orthographic(float halfHeight, float aspect, float nearZ, float farZ);
    Mat4 operator*(const Mat4& o) const;
    Vec4 operator*(Vec4 v) const;
    Vec3 MultiplyPoint(Vec3 p) const; // with perspective divide
    Vec3 MultiplyPoint3x4(Vec3 p) const;
    Vec3 MultiplyVector(Vec3 v) const;
    Mat4 Inverse() const;
    // Points at 16 consecutive floats, column 0 first, inside this matrix, so the pointer must not
    // outlive it.
    const float* Data() const { return &m[0][0]; }
};

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit length
    // The argument is a true distance only because direction has unit length; a direction of
    // length 2 would land twice as far away.
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// An axis-aligned box by centre and half size.
struct Bounds {
    Vec3 center;
    Vec3 extents;
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    // Expects lo <= hi on each axis, otherwise extents turn negative. Corners (0, 0, 0) and (4, 2,
    // 2) give center (2, 1, 1) and extents (2, 1, 1).
    static Bounds FromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    // Both corners are computed from the old box before it is replaced. A default Bounds is a
    // zero-size box at the origin, so growing one keeps the origin inside; start from the first
    // point instead to fit a set of points.
    void Encapsulate(Vec3 p) { *this = FromMinMax(Vec3::Min(Min(), p), Vec3::Max(Max(), p)); }
    // Slab test; returns the entry distance along the ray (0 when the origin is inside).
    bool IntersectRay(const Ray& ray, float* distance) const;
};

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// Like the vector versions it doesn't clamp: Lerp(10, 20, 1.5) gives 25. Pass t through Clamp01 to
// stay between the ends.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

} // namespace engine
