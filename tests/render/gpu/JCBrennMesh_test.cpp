// Batching into render groups, without GL: which pushes share a group, where their
// vertices and indices land in the streams, the queued commands, texture-range remapping
// and matrices, particle rings, the vertex layouts.
#include "render/gpu/JCBrennMesh.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCMaterial.h"
#include "render/gpu/JCVertexDesc.h"

namespace OMSA_UNITY_ID {

using omsa::JCBrennMesh;
using omsa::JCMaterial;
using omsa::JCRenderGroupData;

// Two triangles, 0-1-2 and 2-3-0, that share a diagonal of the quad. They take 6 × 2 = 12 bytes,
// the index size handed to pushElements.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

// A quad of four 32-byte vertices whose floats are all `value`.
std::vector<float> quad(float value = 0.f) { return std::vector<float>(32, value); }

// Copies out the index stream of the whole mesh, all groups back to back. getDataSize counts
// bytes, hence the division by 2. Being a copy, the result does not change with later pushes.
std::vector<uint16_t> indices(const JCBrennMesh& mesh) {
    const omsa::JCMemClass* s = mesh.getIndexStream();
    std::vector<uint16_t> out(s->getDataSize() / 2);
    std::memcpy(out.data(), s->getBuffer(), out.size() * 2);
    return out;
}

// Like indices(), but with 4-byte floats. It ignores layouts and groups, so a caller finds a
// vertex by counting floats: 8 for each 32-byte vertex.
std::vector<float> vertexFloats(const JCBrennMesh& mesh) {
    const omsa::JCMemClass* s = mesh.getVertexStream();
    std::vector<float> out(s->getDataSize() / 4);
    std::memcpy(out.data(), s->getBuffer(), out.size() * 4);
    return out;
}

// Pushes one quad in layout 1: 4 vertices of 32 bytes make 128. The vertex array dies on return,
// so tests that read the stream afterwards rely on the mesh holding its own copy.
JCRenderGroupData* pushQuad(JCBrennMesh& mesh, JCMaterial* m, bool force = false, float value = 0.f) {
    const std::vector<float> v = quad(value);
    return mesh.pushElements(1, m, 4, v.data(), 128, kQuadIndices, 12, force);
}

// Two separate materials with equal parameters must land in one group, so the match is by value
// and not by address. The group keeps the material that opened it, here a.
TEST(JCBrennMesh, EqualQuadsShareAGroupWithIndicesPastTheFirstQuad) {
    JCBrennMesh mesh;
    JCMaterial a, b;
    a.setFillColorShaderParam(1.f, 0);
    b.setFillColorShaderParam(1.f, 0);
    JCRenderGroupData* first = pushQuad(mesh, &a);
    JCRenderGroupData* second = pushQuad(mesh, &b);
    EXPECT_EQ(first, second);
    EXPECT_EQ(mesh.getCurrentGroupPos(), 1);
    // The second quad's indices are raised by 4, the number of vertices the group held before it:
    // 0 1 2 2 3 0 becomes 4 5 6 6 7 4.
    EXPECT_EQ(indices(mesh), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(first->m_nElementNum, 12);
    EXPECT_EQ(first->m_nVertexNum, 8);
    EXPECT_EQ(first->m_bIndexed, 1);
    EXPECT_EQ(first->m_nPrimitive, GL_TRIANGLES);
    EXPECT_EQ(first->m_pMaterial, &a);
    EXPECT_EQ(mesh.getVertexNum(), 8);
    EXPECT_EQ(mesh.getVertexStream()->getDataSize(), 256u);

    // A different key, or force, starts a group whose indices start again at 0.
    b.setFillColorShaderParam(0.5f, 0);
    // b now differs from the a that the open group refers to, so this push opens a new one. The
    // next push has the same key as this one, and only force keeps them apart.
    JCRenderGroupData* third = pushQuad(mesh, &b);
    JCRenderGroupData* fourth = pushQuad(mesh, &b, true);
    EXPECT_NE(third, second);
    EXPECT_NE(fourth, third);
    EXPECT_EQ(mesh.getCurrentGroupPos(), 3);
    // Starts are byte offsets into the shared streams: 8 vertices × 32 = 256 and 12 indices × 2 =
    // 24, then 128 and 12 more for the fourth group. third is read after another group was added,
    // so group pointers must outlive later pushes.
    EXPECT_EQ(third->m_nVertexStart, 256u);
    EXPECT_EQ(third->m_nIndexStart, 24u);
    EXPECT_EQ(fourth->m_nVertexStart, 384u);
    EXPECT_EQ(fourth->m_nIndexStart, 36u);
    const std::vector<uint16_t> all = indices(mesh);
    EXPECT_EQ(std::vector<uint16_t>(all.begin() + 12, all.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 0, 1, 2, 2, 3, 0}));
}

// Each push changes one property that must split a group. Triangle lists can be joined end to end,
// but strips cannot: joining two would draw extra triangles or a line between the end of one and
// the start of the next.
TEST(JCBrennMesh, GroupsSplitOnLayoutPrimitiveIndexingAndStrips) {
    JCBrennMesh mesh;
    JCMaterial m;
    const std::vector<float> v = quad();
    JCRenderGroupData* tri1 = mesh.pushVertex(1, GL_TRIANGLES, &m, 3, v.data(), 96);
    JCRenderGroupData* tri2 = mesh.pushVertex(1, GL_TRIANGLES, &m, 3, v.data(), 96);
    EXPECT_EQ(tri1, tri2);
    // Without indices the element count is the vertex count: 3 + 3.
    EXPECT_EQ(tri1->m_nElementNum, 6);
    EXPECT_EQ(tri1->m_bIndexed, 0);
    // The same layout and material as an indexed push: a new group.
    EXPECT_NE(pushQuad(mesh, &m), tri2);
    EXPECT_NE(mesh.pushVertex(3, GL_TRIANGLES, &m, 3, v.data(), 48), tri2);
    JCRenderGroupData* strip1 = mesh.pushVertex(1, GL_TRIANGLE_STRIP, &m, 4, v.data(), 128);
    JCRenderGroupData* strip2 = mesh.pushVertex(1, GL_TRIANGLE_STRIP, &m, 4, v.data(), 128);
    EXPECT_NE(strip1, strip2);
    JCRenderGroupData* line1 = mesh.pushVertex(1, GL_LINE_STRIP, &m, 2, v.data(), 64);
    EXPECT_NE(mesh.pushVertex(1, GL_LINE_STRIP, &m, 2, v.data(), 64), line1);
    // One group for the two joined triangles, then one each for the quad, the layout 3 push, two
    // triangle strips and two line strips.
    EXPECT_EQ(mesh.getCurrentGroupPos(), 7);
    // Vertices of different strides lie in one stream without gaps: two triangles of 96 bytes, the
    // quad's 128, the layout 3 push's 48 and the first strip's 128 give 496.
    EXPECT_EQ(strip2->m_nVertexStart, 96u * 2 + 128 + 48 + 128);
    // A push without a material never joins.
    JCRenderGroupData* bare = mesh.pushVertex(1, GL_TRIANGLES, nullptr, 3, v.data(), 96);
    EXPECT_NE(mesh.pushVertex(1, GL_TRIANGLES, nullptr, 3, v.data(), 96), bare);
}

// The limit looks at what the group holds before the push, not at the sum. A group of exactly
// 32768 still takes 3 more and ends at 32771, while one of 32769 takes none.
TEST(JCBrennMesh, AGroupPast32768VerticesTakesNoMore) {
    for (const int held : {32768, 32769}) {
        JCBrennMesh mesh;
        JCMaterial m;
        std::vector<char> vertices(static_cast<size_t>(held) * 32);
        JCRenderGroupData* g = mesh.pushVertex(1, GL_TRIANGLES, &m, held, vertices.data(), static_cast<int>(vertices.size()));
        JCRenderGroupData* next = mesh.pushVertex(1, GL_TRIANGLES, &m, 3, vertices.data(), 96);
        EXPECT_EQ(next == g, held == 32768) << held;
    }
}

// Indices relative to the group's first vertex are 16 bits: an indexed push that would
// take the group past 65536 vertices starts a new group instead of wrapping them.
TEST(JCBrennMesh, AnIndexedPushThatWouldOutgrow16BitIndicesStartsAGroup) {
    // 30000 + 35536 = 65536 vertices, whose last index 65535 just fits. One vertex more would need
    // index 65536, which wraps to 0 in 16 bits. The third case shows that a group at exactly 32768
    // still takes an indexed push.
    const struct {
        int first, second;
        bool shared;
    } cases[] = {{30000, 35536, true}, {30000, 35537, false}, {32768, 4, true}};
    for (const auto& c : cases) {
        JCBrennMesh mesh;
        JCMaterial m;
        std::vector<char> vertices(static_cast<size_t>(std::max(c.first, c.second)) * 32);
        // A single index naming the last vertex of the second push, the one that would wrap first
        // if the groups were wrongly shared.
        const uint16_t last[1] = {static_cast<uint16_t>(c.second - 1)};
        JCRenderGroupData* g = mesh.pushElements(1, &m, c.first, vertices.data(), c.first * 32, kQuadIndices, 12, false);
        JCRenderGroupData* next = mesh.pushElements(1, &m, c.second, vertices.data(), c.second * 32, last, 2, false);
        EXPECT_EQ(next == g, c.shared) << c.first << " + " << c.second;
        const std::vector<uint16_t> all = indices(mesh);
        // The last index names the last vertex pushed, counted from its group's start.
        EXPECT_EQ(all.back(), c.shared ? c.first + c.second - 1 : c.second - 1) << c.first << " + " << c.second;
        // Ties the index back to bytes: group start plus index × 32 plus one vertex must be the
        // stream's end. For 30000 + 35537 that is 960000 + 35536 × 32 + 32 = 2097184, or 65537
        // vertices.
        EXPECT_EQ(next->m_nVertexStart + static_cast<uint32_t>(all.back()) * 32 + 32,
                  mesh.getVertexStream()->getDataSize());
    }
}

// pushQuads is a run of single-quad pushElements in one call: the same bytes in both
// streams and the same groups, wherever the run starts and however often it splits.
TEST(JCBrennMesh, QuadsPushedTogetherMatchQuadsPushedOneByOne) {
    enum Before { kNothing, kSameKey, kOtherKey, kUnindexed };
    // The cases put the split at different places in the run. From an empty mesh, 8192 quads fill
    // a group to 32768 vertices and one more still joins, so 8200 quads split into 8193 and 7.
    // After 32760 held vertices, three of five quads join and two open a new group.
    const struct {
        const char* name;
        Before before;
        int held;  // vertices of what is pushed before the quads
        int quads;
        bool material;
    } cases[] = {
        {"an empty mesh", kNothing, 0, 3, true},
        {"past one group's limit", kNothing, 0, 8200, true},
        {"a group of the same key filling up", kSameKey, 32760, 5, true},
        {"a group of the same key at its limit", kSameKey, 32768, 2, true},
        {"a group of the same key past its limit", kSameKey, 32769, 2, true},
        {"a group of another key", kOtherKey, 40, 3, true},
        {"an unindexed group", kUnindexed, 3, 3, true},
        {"no material", kNothing, 0, 3, false},
        {"two groups' worth after a full one", kSameKey, 32000, 16500, true},
    };
    for (const auto& c : cases) {
        JCBrennMesh single, together;
        JCMaterial run, same, other;
        // run and same are separate objects with an equal key, so the quads join a group opened
        // with the other material. Only other, with a different value, keeps them out.
        for (JCMaterial* m : {&run, &same}) m->setFillColorShaderParam(1.f, 0);
        other.setFillColorShaderParam(0.5f, 0);
        // The byte 7 repeated gives a finite float. vertexFloats results are compared with ==,
        // which would fail on a NaN even for identical bytes.
        std::vector<char> held(static_cast<size_t>(c.held) * 32, 7);
        std::vector<uint16_t> heldIndices(static_cast<size_t>(c.held));
        for (size_t i = 0; i < heldIndices.size(); ++i) heldIndices[i] = static_cast<uint16_t>(i);
        std::vector<float> vertices(static_cast<size_t>(c.quads) * 32);
        // Each float is its own position, so a quad copied to the wrong place or twice shows up.
        // The largest, below 528000, is still exact in a float.
        for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = static_cast<float>(i);
        JCMaterial* material = c.material ? &run : nullptr;
        for (JCBrennMesh* mesh : {&single, &together}) {
            if (c.before == kSameKey || c.before == kOtherKey) {
                mesh->pushElements(1, c.before == kSameKey ? &same : &other, c.held, held.data(), c.held * 32,
                                   heldIndices.data(), c.held * 2, false);
            } else if (c.before == kUnindexed) {
                // The same material and layout as the quads, so that only the missing indices can
                // keep them from joining.
                mesh->pushVertex(1, GL_TRIANGLES, &run, c.held, held.data(), c.held * 32);
            }
        }
        JCRenderGroupData* last = nullptr;
        for (int q = 0; q < c.quads; ++q) {
            // 32 floats are one quad's 128 bytes, the same step that pushQuads is given as its
            // size per quad.
            last = single.pushElements(1, material, 4, vertices.data() + q * 32, 128, kQuadIndices, 12, false);
        }
        // Pushed before the last group is asked for: the order of a call's arguments is the
        // compiler's, and the push may add the group.
        JCRenderGroupData* pushed = together.pushQuads(1, material, vertices.data(), 128, c.quads, kQuadIndices);
        EXPECT_EQ(pushed, together.getGroup(together.getCurrentGroupPos() - 1)) << c.name;
        EXPECT_EQ(vertexFloats(together), vertexFloats(single)) << c.name;
        EXPECT_EQ(indices(together), indices(single)) << c.name;
        EXPECT_EQ(together.getVertexNum(), single.getVertexNum()) << c.name;
        // Must stop the test on a mismatch, since the loop below reads both meshes up to single's
        // group count.
        ASSERT_EQ(together.getCurrentGroupPos(), single.getCurrentGroupPos()) << c.name;
        EXPECT_EQ(last, single.getGroup(single.getCurrentGroupPos() - 1)) << c.name;
        for (int i = 0; i < single.getCurrentGroupPos(); ++i) {
            const JCRenderGroupData& a = *single.getGroup(i);
            const JCRenderGroupData& b = *together.getGroup(i);
            // Material pointers can be compared because both meshes were given the same material
            // objects.
            const bool same = a.m_nVertexStart == b.m_nVertexStart && a.m_nIndexStart == b.m_nIndexStart &&
                              a.m_nElementNum == b.m_nElementNum && a.m_nVertexNum == b.m_nVertexNum &&
                              a.m_bIndexed == b.m_bIndexed && a.m_pMaterial == b.m_pMaterial;
            EXPECT_TRUE(same) << c.name << ", group " << i;
        }
    }
}

// Commands in a row share a group without a material, and a draw between them closes it. The
// commands are only queued here: nothing in the test runs them, so just the queue sizes are
// checked.
TEST(JCBrennMesh, CommandsGetGroupsOfTheirOwnBetweenDraws) {
    JCBrennMesh mesh;
    JCMaterial m;
    std::vector<int> ran;
    mesh.pushCmd([&] { ran.push_back(1); });
    mesh.pushCmd([&] { ran.push_back(2); });
    pushQuad(mesh, &m);
    mesh.pushCmd([&] { ran.push_back(3); });
    ASSERT_EQ(mesh.getCurrentGroupPos(), 3);
    EXPECT_EQ(mesh.getGroup(0)->m_vCmds.size(), 2u);
    EXPECT_EQ(mesh.getGroup(0)->m_pMaterial, nullptr);
    EXPECT_TRUE(mesh.getGroup(1)->m_vCmds.empty());
    EXPECT_EQ(mesh.getGroup(2)->m_vCmds.size(), 1u);
    // A quad after commands never joins their group.
    EXPECT_NE(pushQuad(mesh, &m), mesh.getGroup(2));

    // A reset empties streams and groups but keeps the records for the next frame.
    const int records = mesh.getGroupNum();
    mesh.resetData();
    EXPECT_EQ(mesh.getCurrentGroupPos(), 0);
    EXPECT_EQ(mesh.getGroupNum(), records);
    EXPECT_EQ(mesh.getVertexStream()->getDataSize(), 0u);
    EXPECT_EQ(mesh.getIndexStream()->getDataSize(), 0u);
    EXPECT_EQ(mesh.getVertexNum(), 0);
    EXPECT_TRUE(mesh.getGroup(0)->m_vCmds.empty());
    EXPECT_TRUE(mesh.getGroup(2)->m_vCmds.empty());
    // The record that held two commands and no material is reused for a quad, so what it held
    // before must not leak into the new group.
    EXPECT_EQ(pushQuad(mesh, &m), mesh.getGroup(0));
    EXPECT_EQ(indices(mesh), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
}

TEST(JCBrennMesh, MeshDataTakesTheTextureRangeAndItsOwnMatrix) {
    // A range is two corners, not a corner and a size: u = 1 in the second case gives 0.75, not
    // 0.5 + 0.75. The third case goes past 1 and must not be clamped.
    const struct {
        float range[4];
        float u1, v1;
    } cases[] = {{{0, 0, 1, 1}, 1.f, 1.f}, {{0.5f, 0, 0.75f, 0.5f}, 0.75f, 0.5f}, {{0, 0.25f, 2, 0.5f}, 2.f, 0.5f}};
    for (const auto& c : cases) {
        JCBrennMesh mesh;
        JCMaterial m;
        // A quad of the same material in front, to show that mesh data with a matrix does not join
        // it and that the remapping leaves earlier vertices alone.
        pushQuad(mesh, &m, false, 9.f);
        // Two quads whose texture coordinates are (0, 0) and (1, 1), behind 8 bytes of
        // something else and 2 indices to skip.
        std::vector<float> vertices(2 + 64, 0.f);
        for (int i = 0; i < 8; ++i) {
            // Steps over the 2 leading floats, then 8 floats a vertex. Floats 2 and 3 are the
            // texture coordinates, behind the two of the position.
            float* v = &vertices[2 + i * 8];
            v[2] = v[3] = (i % 2 == 0) ? 0.f : 1.f;
        }
        const uint16_t idx[14] = {99, 99, 0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};
        float matrix[16] = {};
        matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.f;
        matrix[12] = 7.f;
        JCRenderGroupData* g =
            mesh.pushIBVB(1, reinterpret_cast<const char*>(vertices.data()), 8, reinterpret_cast<const char*>(idx), 4,
                          12, matrix, &m, c.range, 0);
        EXPECT_EQ(mesh.getCurrentGroupPos(), 2);
        EXPECT_EQ(g->m_nVertexNum, 8);
        EXPECT_EQ(g->m_nElementNum, 12);
        EXPECT_EQ(g->m_bHasMatrix, 1);
        EXPECT_EQ(g->m_fMatrix[12], 7.f);
        const std::vector<float> f = vertexFloats(mesh);
        // 32 floats of the first quad and 64 of the mesh: the 8 leading bytes are not copied. The
        // checks below rely on this size.
        ASSERT_EQ(f.size(), 32u + 64u);
        EXPECT_EQ(f[0], 9.f);  // the first quad keeps its coordinates
        EXPECT_FLOAT_EQ(f[32 + 2], c.range[0]);
        EXPECT_FLOAT_EQ(f[32 + 3], c.range[1]);
        EXPECT_FLOAT_EQ(f[32 + 8 + 2], c.u1);
        EXPECT_FLOAT_EQ(f[32 + 8 + 3], c.v1);
        const std::vector<uint16_t> all = indices(mesh);
        EXPECT_EQ(std::vector<uint16_t>(all.begin() + 6, all.end()),
                  (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    }
}

// The ring holds 100 particles of 4 vertices and 6 indices. The range from 90 to 10 runs over its
// end, so it is drawn as 90 to 99 and then 0 to 9, each part 10 × 6 = 60 indices.
TEST(JCBrennMesh2D, AWrappedParticleRingMakesTwoGroups) {
    omsa::JCBrennMesh2D mesh;
    mesh.setNamedData(nullptr, nullptr);
    JCMaterial m;
    constexpr int kCapacity = 100, kStride = 116;
    std::vector<char> vertices(static_cast<size_t>(kCapacity) * 4 * kStride);
    std::vector<uint16_t> idx(static_cast<size_t>(kCapacity) * 6);
    for (int p = 0; p < kCapacity; ++p)
        for (int k = 0; k < 6; ++k) idx[static_cast<size_t>(p * 6 + k)] = static_cast<uint16_t>(p * 4 + kQuadIndices[k]);
    float matrix[16] = {};
    matrix[15] = 3.f;
    JCRenderGroupData* last = mesh.pushParticle2D(kCapacity, 0, 90, 10, vertices.data(),
                                                  reinterpret_cast<const char*>(idx.data()), matrix, &m);
    ASSERT_EQ(mesh.getCurrentGroupPos(), 2);
    JCRenderGroupData* wrapped = mesh.getGroup(0);
    EXPECT_EQ(last, mesh.getGroup(1));
    EXPECT_EQ(wrapped->m_nVertexDesc, 4);
    EXPECT_EQ(wrapped->m_nElementNum, 60);
    EXPECT_EQ(wrapped->m_nVertexNum, 40);
    EXPECT_EQ(last->m_nElementNum, 60);
    // The first group takes the whole ring's vertices, 100 × 4 × 116 = 46400 bytes, though it
    // draws ten particles: its indices count from the ring's start, so they begin at 360. The
    // second part needs only the first ten particles.
    EXPECT_EQ(last->m_nVertexStart, static_cast<uint32_t>(kCapacity * 4 * kStride));
    EXPECT_EQ(last->m_nIndexStart, 120u);
    EXPECT_EQ(wrapped->m_bHasMatrix, 1);
    EXPECT_EQ(last->m_fMatrix[15], 3.f);
    const std::vector<uint16_t> all = indices(mesh);
    EXPECT_EQ(all[0], 360);  // particle 90's first vertex, counted from the ring's start
    EXPECT_EQ(all[60], 0);
    EXPECT_EQ(mesh.getVertexStream()->getDataSize(), static_cast<uint32_t>((kCapacity + 10) * 4 * kStride));

    // A range that does not wrap is one group.
    mesh.resetData();
    mesh.pushParticle2D(kCapacity, 0, 10, 30, vertices.data(), reinterpret_cast<const char*>(idx.data()), matrix, &m);
    EXPECT_EQ(mesh.getCurrentGroupPos(), 1);
    EXPECT_EQ(mesh.getGroup(0)->m_nElementNum, 120);
    EXPECT_EQ(indices(mesh)[0], 40);
}

TEST(JCVertexDesc, AttributesLieBackToBackAndShareTheStride) {
    const omsa::JCVertexDesc d{{"position", GL_FLOAT_VEC2}, {"texcoord", GL_FLOAT_VEC2}, {"color", GL_FLOAT_VEC4}};
    ASSERT_EQ(d.m_vDescs.size(), 3u);
    const int offsets[3] = {0, 8, 16};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.m_vDescs[i].m_nOffset, offsets[i]);
        EXPECT_EQ(d.m_vDescs[i].m_nStride, 32);
        EXPECT_EQ(d.m_vDescs[i].m_bNormalized, 0);
    }
    EXPECT_EQ(d.getVertexDesc("texcoord"), &d.m_vDescs[1]);
    EXPECT_EQ(d.getVertexDesc("Texcoord"), nullptr);
    EXPECT_EQ(d.getVertexDesc(0), &d.m_vDescs[0]);
    // Three-component attributes are not padded to four: 4 bytes for the int and 12 for the vector
    // put the float at 16, and the stride ends at 20.
    const omsa::JCVertexDesc mixed{{"i", GL_INT}, {"v3", GL_INT_VEC3}, {"f", GL_FLOAT}};
    EXPECT_EQ(mixed.m_vDescs[2].m_nOffset, 16);
    EXPECT_EQ(mixed.m_vDescs[0].m_nStride, 20);
}

TEST(JCBrennMesh2D, RegistersThe2DLayoutsAndAnUnknownIdGetsAnEmptyOne) {
    omsa::JCBrennMesh2D mesh;
    mesh.setNamedData(nullptr, nullptr);
    const omsa::JCVertexDesc particle = mesh.getVertexDesc(4);
    ASSERT_EQ(particle.m_vDescs.size(), 10u);
    EXPECT_EQ(particle.m_vDescs.back().m_sName, "a_Time");
    // The last attribute starts at 112 and is 4 bytes long, which gives the stride of 116 that the
    // particle ring test uses for its vertices.
    EXPECT_EQ(particle.m_vDescs.back().m_nOffset, 112);
    EXPECT_EQ(particle.m_vDescs.front().m_nStride, 116);
    EXPECT_EQ(mesh.getVertexDesc(3).m_vDescs.front().m_nStride, 16);
    EXPECT_EQ(mesh.getVertexDesc(1).m_vDescs[2].m_sName, "color");
    EXPECT_TRUE(mesh.getVertexDesc(7).m_vDescs.empty());
    // Layout 7 is now registered, empty: registering over it replaces it.
    mesh.regVertexDesc(omsa::JCVertexDesc{{"p", GL_FLOAT}}, 7);
    EXPECT_EQ(mesh.getVertexDesc(7).m_vDescs.size(), 1u);
}

}  // namespace OMSA_UNITY_ID
