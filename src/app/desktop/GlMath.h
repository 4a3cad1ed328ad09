// Tiny column-major matrix helpers for the desktop renderer (only what drawing the world needs).
#pragma once

#include <cmath>

#include "platform/math.h"

namespace hm::desktop {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major, m[col * 4 + row]
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
};

inline Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.at(rr, k) * b.at(k, c);
            r.at(rr, c) = s;
        }
    return r;
}

// A model matrix from world axes (already scaled) and an origin.
inline Mat4 FromAxes(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& origin) {
    Mat4 r;
    r.at(0, 0) = x.x; r.at(1, 0) = x.y; r.at(2, 0) = x.z;
    r.at(0, 1) = y.x; r.at(1, 1) = y.y; r.at(2, 1) = y.z;
    r.at(0, 2) = z.x; r.at(1, 2) = z.y; r.at(2, 2) = z.z;
    r.at(0, 3) = origin.x; r.at(1, 3) = origin.y; r.at(2, 3) = origin.z;
    return r;
}

// The view matrix of an eye with world axes right / up / forward: forward looks down -z in view space.
inline Mat4 ViewFromAxes(const Vec3& right, const Vec3& up, const Vec3& forward, const Vec3& eye) {
    Mat4 r;
    r.at(0, 0) = right.x; r.at(0, 1) = right.y; r.at(0, 2) = right.z; r.at(0, 3) = -Dot(right, eye);
    r.at(1, 0) = up.x; r.at(1, 1) = up.y; r.at(1, 2) = up.z; r.at(1, 3) = -Dot(up, eye);
    r.at(2, 0) = -forward.x; r.at(2, 1) = -forward.y; r.at(2, 2) = -forward.z; r.at(2, 3) = Dot(forward, eye);
    return r;
}

inline Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    Mat4 r;
    float f = 1.0f / std::tan(fovYDegrees * 3.14159265f / 360.0f);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    r.at(2, 3) = 2.0f * farZ * nearZ / (nearZ - farZ);
    r.at(3, 2) = -1.0f;
    r.at(3, 3) = 0.0f;
    return r;
}

inline Vec3 MulPoint(const Mat4& a, const Vec3& p, float* wOut = nullptr) {
    float x = a.at(0, 0) * p.x + a.at(0, 1) * p.y + a.at(0, 2) * p.z + a.at(0, 3);
    float y = a.at(1, 0) * p.x + a.at(1, 1) * p.y + a.at(1, 2) * p.z + a.at(1, 3);
    float z = a.at(2, 0) * p.x + a.at(2, 1) * p.y + a.at(2, 2) * p.z + a.at(2, 3);
    float w = a.at(3, 0) * p.x + a.at(3, 1) * p.y + a.at(3, 2) * p.z + a.at(3, 3);
    if (wOut) *wOut = w;
    return {x, y, z};
}

}  // namespace hm::desktop
