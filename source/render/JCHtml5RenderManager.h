#pragma once
// The canvas registry: canvas ids to canvas dispatchers, so that one canvas can draw
// another by id. It owns none of them: the dispatcher table owns the canvases scripts
// make, a node owns its cache canvas. The ids are the script's render object ids and
// the node cache canvases' ids, which start at 16777215. Render thread only.
#include <cstddef>
#include <unordered_map>

namespace omsa {

class JCHtml5Render;

class JCHtml5RenderManager {
public:
    JCHtml5RenderManager() = default;
    ~JCHtml5RenderManager() = default;
    JCHtml5RenderManager(const JCHtml5RenderManager&) = delete;
    JCHtml5RenderManager& operator=(const JCHtml5RenderManager&) = delete;

    // Enters the canvas under its id, in place of a canvas registered there before.
    void pushHtml5Render(int id, JCHtml5Render* canvas);
    // Forgets the canvas of id; false when there was none.
    bool removeHtml5Render(int id);
    // The canvas of id, or null.
    JCHtml5Render* getHtml5Render(int id) const;
    // Every canvas frees its GL objects (a loss of the GL context).
    void invalidGLRes();
    // Forgets every canvas, deleting none.
    void clearAll() { m_mapRenders.clear(); }
    size_t size() const { return m_mapRenders.size(); }

private:
    std::unordered_map<int, JCHtml5Render*> m_mapRenders;
};

}  // namespace omsa
