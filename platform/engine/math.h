// Plain value types of the engine: vectors, rotations, colours and rectangles. No ownership, no
// threads: values only.
#pragma once

#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    // Exact comparison of the floats with no tolerance, as in the other types here; a value
    // holding NaN is not equal even to itself.
    friend bool operator==(const Vector2&, const Vector2&) = default;
    Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    friend bool operator==(const Vector3&, const Vector3&) = default;
    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // No check for zero: dividing by 0 gives infinities or NaN, so test magnitude() before
    // normalizing.
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static Vector3 Scale(const Vector3& a, const Vector3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // Order matters, since swapping the arguments flips the sign: x cross y is (0, 0, 1), y cross
    // x is (0, 0, -1).
    static Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const Vector4&, const Vector4&) = default;
};

// A unit rotation (x, y, z, w).
struct Quaternion {
    // The default is the identity, not all zeros, so a fresh value rotates nothing.
    float x = 0, y = 0, z = 0, w = 1;
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    // Compares components, so q and its negation are unequal although they turn vectors alike.
    friend bool operator==(const Quaternion&, const Quaternion&) = default;

    // The product applies r first and then this rotation, so the operands cannot be swapped.
    Quaternion operator*(const Quaternion& r) const {
        return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
                w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - x * r.x - y * r.y - z * r.z};
    }
    // Gives the same result as q * v * inverse(q) with two cross products. It holds for unit
    // length only; other lengths distort the vector.
    Vector3 operator*(const Vector3& v) const {
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    // The conjugate, which equals the inverse only at unit length.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    // Rotation from Euler angles in degrees, applied z, then x, then y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
        // Degrees to half angles in radians. Euler(0, 90, 0) gives sy = cy = 0.7071, which turns
        // (0, 0, 1) into (1, 0, 0).
        constexpr float kHalfRad = 3.14159265358979f / 360.0f;
        float cx = std::cos(xDeg * kHalfRad), sx = std::sin(xDeg * kHalfRad);
        float cy = std::cos(yDeg * kHalfRad), sy = std::sin(yDeg * kHalfRad);
        float cz = std::cos(zDeg * kHalfRad), sz = std::sin(zDeg * kHalfRad);
        Quaternion qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, sz, cz};
        return qy * qx * qz;
    }
};

struct Color {
    // The default is opaque black, unlike clear(), whose alpha is 0.
    float r = 0, g = 0, b = 0, a = 1;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    friend bool operator==(const Color&, const Color&) = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
