#pragma once
// A vector-path API object whose two vertex callbacks record every call, with helpers to
// build paths and paints and to measure the triangles that come back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/KelVG/KelVGContext.h"
#include "render/KelVG/src/kvPaint.h"
#include "render/KelVG/src/omsa/omsaPath.h"
#include "render/geometry/RectGeometry.h"

namespace kelvg_test {

using KelVG::VGfloat;
using KelVG::VGint;
using KelVG::VGPaint;
using KelVG::VGPath;
using KelVG::VGubyte;
using Vertex = omsa::RectGeometry::VertexInfo;

// One callback call: whether the data pointer was null, its byte length and the records.
struct Call {
    bool null;
    int bytes;
    std::vector<Vertex> records;
};

// One call of the indexed callback: the vertex records and the indices.
struct IndexedCall {
    std::vector<Vertex> records;
    std::vector<uint16_t> indices;
};

struct Recorder {
    std::vector<Call> triangles;
    std::vector<Call> strips;
    std::vector<IndexedCall> indexed;

    static void record(std::vector<Call>& calls, void* data, int bytes) {
        Call call{data == nullptr, bytes, {}};
        if (data && bytes > 0) {
            call.records.resize(static_cast<size_t>(bytes) / sizeof(Vertex));
            std::memcpy(call.records.data(), data, call.records.size() * sizeof(Vertex));
        }
        calls.push_back(std::move(call));
    }
    static void onTriangles(void* data, int bytes, void* user) {
        record(static_cast<Recorder*>(user)->triangles, data, bytes);
    }
    static void onStrip(void* data, int bytes, void* user) { record(static_cast<Recorder*>(user)->strips, data, bytes); }
    static void onIndexed(void* vertices, int vertexBytes, const uint16_t* indices, int indexBytes, void* user) {
        IndexedCall call;
        call.records.resize(static_cast<size_t>(vertexBytes) / sizeof(Vertex));
        if (!call.records.empty()) std::memcpy(call.records.data(), vertices, call.records.size() * sizeof(Vertex));
        call.indices.assign(indices, indices + static_cast<size_t>(indexBytes) / sizeof(uint16_t));
        static_cast<Recorder*>(user)->indexed.push_back(std::move(call));
    }
};

// Path coordinates as 32-bit words: floats, and the integer point count of a point run.
class Words {
public:
    Words& f(float value) {
        uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        m_vWords.push_back(word);
        return *this;
    }
    Words& points(std::initializer_list<float> xy) {
        for (float v : xy) f(v);
        return *this;
    }
    Words& count(int32_t n) {
        m_vWords.push_back(static_cast<uint32_t>(n));
        return *this;
    }
    const uint32_t* data() const { return m_vWords.data(); }
    size_t size() const { return m_vWords.size(); }

private:
    std::vector<uint32_t> m_vWords;
};

// A context as the canvas makes it: 1024 x 768, the engine backend, recording callbacks,
// and one paint current for fill and another for stroke.
class KelVGFixture : public ::testing::Test {
public:
    KelVGFixture() : vg(1024, 768, KelVG::VG_RENDERING_BACKEND_TYPE_OMSA_MNK, &Recorder::onTriangles, &Recorder::onStrip, &rec) {
        fillPaint = vg.CreatePaint();
        strokePaint = vg.CreatePaint();
        vg.SetPaint(fillPaint, KelVG::VG_FILL_PATH);
        vg.SetPaint(strokePaint, KelVG::VG_STROKE_PATH);
    }
    ~KelVGFixture() override {
        for (VGPath path : paths) vg.DestroyPath(path);
    }

    VGPath newPath() {
        paths.push_back(vg.CreatePath(KelVG::VG_PATH_FORMAT_STANDARD, KelVG::VG_PATH_DATATYPE_F, 1.0f, 0.0f, 0, 0,
                                      KelVG::VG_PATH_CAPABILITY_ALL));
        return paths.back();
    }
    VGPath pathOf(std::vector<VGubyte> segments, const Words& words) {
        VGPath path = newPath();
        vg.AppendPathData(path, static_cast<VGint>(segments.size()), segments.data(), words.data());
        return path;
    }
    // The closed rectangle the canvas appends for rect().
    VGPath rectPath(float x, float y, float w, float h) {
        return pathOf({2, 4, 4, 4, 0}, Words().points({x, y, x + w, y, x + w, y + h, x, y + h}));
    }
    void setColor(VGPaint paint, float r, float g, float b, float a) {
        const VGfloat rgba[4] = {r, g, b, a};
        vg.SetParameterfv(paint, KelVG::VG_PAINT_COLOR, 4, rgba);
    }
    VGint error() const { return vg.getContext()->getError(); }

    // The records of the latest call of each callback.
    const std::vector<Vertex>& lastFill() const { return rec.triangles.back().records; }
    const std::vector<Vertex>& lastStroke() const { return rec.strips.back().records; }

    Recorder rec;
    omsa::KelVGContext vg;
    VGPaint fillPaint;
    VGPaint strokePaint;
    std::vector<VGPath> paths;
};

inline KelVG::omsaPath* pathObject(VGPath path) {
    return static_cast<KelVG::omsaPath*>(reinterpret_cast<KelVG::BaseObject*>(static_cast<uintptr_t>(path)));
}
inline KelVG::IPaint* paintObject(VGPaint paint) {
    return static_cast<KelVG::IPaint*>(reinterpret_cast<KelVG::BaseObject*>(static_cast<uintptr_t>(paint)));
}

inline double cross(const Vertex& a, const Vertex& b, double px, double py) {
    return (static_cast<double>(b.x) - a.x) * (py - a.y) - (static_cast<double>(b.y) - a.y) * (px - a.x);
}

// The summed area of a triangle list.
inline double areaOf(const std::vector<Vertex>& triangles) {
    double area = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        area += std::fabs(cross(triangles[i], triangles[i + 1], triangles[i + 2].x, triangles[i + 2].y)) / 2;
    return area;
}

// How many triangles of the list hold the point strictly inside.
inline int coverageAt(const std::vector<Vertex>& triangles, double px, double py) {
    int n = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const double d1 = cross(triangles[i], triangles[i + 1], px, py);
        const double d2 = cross(triangles[i + 1], triangles[i + 2], px, py);
        const double d3 = cross(triangles[i + 2], triangles[i], px, py);
        if ((d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0)) ++n;
    }
    return n;
}

}  // namespace kelvg_test
