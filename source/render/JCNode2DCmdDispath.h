#pragma once
// The dispatcher of one 2D display node: it owns the node and turns the node's command
// records into calls on it. The script writes the records into its shared command area
// with the node's id as dispatcher id; ids of other nodes and canvases inside a record
// are resolved through the dispatcher table.
//
// Records (offsets from the command word; i int32, f float):
//    0 addChildAt i child, i index (12)   1 removeChild i child (8)
//    2 size, 3 pos, 4 pivot, 5 scale, 6 skew: f, f (12)     7 rotate f (8)
//    8 bgColor, 23 border: i colour (8)   9 font: i n, n bytes (padded in an aligned
//      stream) (8 + n)   10 text: the command word alone (4)
//   11 transform, 12 setTransform: 6 f (28)   13 alpha f (8)   14 filter 4 f (20)
//   15 visible i (8)   16 blendMode i (8)   17 scrollRect 4 f (20)
//   18 mask i node (8)   19 graphics i (8)   20 custom i canvas (8)
//   21 removeType i (8)   22 cacheAs i (8)   24 optimizeScrollRect i (8)
//   25 blurFilter f (8)   26 glowFilter i colour, 3 f (20)
//   27 filterMatrix 16 f, 4 f (84)   28 repaint (4)   29 setZOrder f (8)
//   30 updateZOrder (4)   31 drawToCanvas i canvas, f x, f y (16)
// A record that runs past the end of its buffer, or a text count that is negative or too
// large, ends the dispatch of that buffer with an error line. Render thread only.
#include <cstdint>
#include <memory>

#include "render/JCCmdDispathManager.h"
#include "render/JCICmdDispatch.h"

namespace omsa {

class JCNode2D;

class JCNode2DCmdDispath : public JCICmdDispatch {
public:
    static constexpr int kCmdCount = 32;
    // The bytes of each command's record, command word included; the text of command 9
    // follows its fixed part.
    static const uint8_t kRecordSize[kCmdCount];

    JCNode2DCmdDispath(int id, const JCRenderManagers& managers, JCCmdDispathManager* table);
    ~JCNode2DCmdDispath() override;

    bool restartJSThread() override { return true; }
    bool dispatchRenderCmd(JCMemClass& stream, int frame) override;
    bool dispatchRenderCmdWhenLostedDevice(JCMemClass& stream, int frame) override {
        return dispatchRenderCmd(stream, frame);
    }
    JCNode2D* getNode2D() override { return m_pNode.get(); }

private:
    using Handler = void (JCNode2DCmdDispath::*)(JCMemClass&);
    static const Handler s_vProcFunctions[kCmdCount];

    // The node of the node dispatcher in slot id, or null.
    JCNode2D* nodeAt(int32_t id) const;

    void _rendercmd_addChildAt(JCMemClass& s);
    void _rendercmd_removeChild(JCMemClass& s);
    void _rendercmd_size(JCMemClass& s);
    void _rendercmd_pos(JCMemClass& s);
    void _rendercmd_pivot(JCMemClass& s);
    void _rendercmd_scale(JCMemClass& s);
    void _rendercmd_skew(JCMemClass& s);
    void _rendercmd_rotate(JCMemClass& s);
    void _rendercmd_bgColor(JCMemClass& s);
    void _rendercmd_font(JCMemClass& s);
    void _rendercmd_text(JCMemClass& s);
    void _rendercmd_transform(JCMemClass& s);
    void _rendercmd_setTransform(JCMemClass& s);
    void _rendercmd_alpha(JCMemClass& s);
    void _rendercmd_filter(JCMemClass& s);
    void _rendercmd_visible(JCMemClass& s);
    void _rendercmd_blendMode(JCMemClass& s);
    void _rendercmd_scrollRect(JCMemClass& s);
    void _rendercmd_mask(JCMemClass& s);
    void _rendercmd_graphics(JCMemClass& s);
    void _rendercmd_custom(JCMemClass& s);
    void _rendercmd_removeType(JCMemClass& s);
    void _rendercmd_cacheAs(JCMemClass& s);
    void _rendercmd_border(JCMemClass& s);
    void _rendercmd_optimizeScrollRect(JCMemClass& s);
    void _rendercmd_blurFilter(JCMemClass& s);
    void _rendercmd_glowFilter(JCMemClass& s);
    void _rendercmd_filterMatrix(JCMemClass& s);
    void _rendercmd_repaint(JCMemClass& s);
    void _rendercmd_setZOrder(JCMemClass& s);
    void _rendercmd_updateZOrder(JCMemClass& s);
    void _rendercmd_drawToCanvas(JCMemClass& s);

    JCCmdDispathManager* m_pCmdDispathManager;
    std::unique_ptr<JCNode2D> m_pNode;
};

}  // namespace omsa
