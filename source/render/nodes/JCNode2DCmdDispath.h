#pragma once
// The dispatcher of one 2D display node: it owns the node and turns the node's command
// records into calls on it. The script writes the records into its shared command area
// with the node's id as dispatcher id; ids of other nodes and canvases inside a record
// are resolved through the dispatcher table.
//
// Its records are listed in render/nodes/JCNode2DCmd.h and read as JCCmdReader says. Render
// thread only.
#include <cstdint>
#include <memory>

#include "render/JCRenderManagers.h"
#include "render/JCICmdDispatch.h"
#include "render/nodes/JCNode2DCmd.h"

namespace omsa {

class JCCmdDispathManager;
class JCNode2D;

class JCNode2DCmdDispath : public JCICmdDispatch {
public:
    JCNode2DCmdDispath(int id, const JCRenderManagers& managers, JCCmdDispathManager* table);
    ~JCNode2DCmdDispath() override;

    bool restartJSThread() override { return true; }
    bool dispatchRenderCmd(JCMemClass& stream, int frame) override;
    bool dispatchRenderCmdWhenLostedDevice(JCMemClass& stream, int frame) override {
        return dispatchRenderCmd(stream, frame);
    }
    JCNode2D* getNode2D() override { return m_pNode.get(); }

private:
    using Handler = void (JCNode2DCmdDispath::*)(JCCmdReader&);
    static const Handler s_vProcFunctions[];

    // The node of the node dispatcher in slot id, or null.
    JCNode2D* nodeAt(int32_t id) const;

#define OMSA_X(id, name, args) void _rendercmd_##name(JCCmdReader& r);
    OMSA_NODE2D_CMDS(OMSA_X)
#undef OMSA_X

    JCCmdDispathManager* m_pCmdDispathManager;
    std::unique_ptr<JCNode2D> m_pNode;
};

}  // namespace omsa
