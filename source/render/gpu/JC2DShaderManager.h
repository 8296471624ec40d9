#pragma once
// The eight built-in 2D programs of the canvas, in slots of fixed meaning (kFragmentFiles
// names each slot's fragment program; all share kVertexFile). A slot owns its program's
// template and with it the program, the template's instance for define key 0. The
// renderer fills the slots from the files; the canvas reads them by index.
// Render thread only.
#include <array>
#include <memory>

namespace omsa {

class JCGpuProgram;
class JCGpuProgramTemplate;

class JC2DShaderManager {
public:
    static constexpr int kSlotCount = 8;
    static const char* const kVertexFile;
    static const char* const kFragmentFiles[kSlotCount];

    JC2DShaderManager();
    ~JC2DShaderManager();
    JC2DShaderManager(const JC2DShaderManager&) = delete;
    JC2DShaderManager& operator=(const JC2DShaderManager&) = delete;

    // Fills slot (0..7) with the template and returns its instance for key 0 made with
    // defineText; whatever the slot held is deleted first. Null, with nothing changed, for
    // a slot out of range or no template.
    JCGpuProgram* setProgram(int slot, std::unique_ptr<JCGpuProgramTemplate> owner, const char* defineText);
    // The slot's program, or null when it is empty or out of range.
    JCGpuProgram* getProgram(int slot) const;
    // Empties the slot, deleting its program with its GL objects.
    void deleteProgram(int slot);

private:
    struct Slot {
        std::unique_ptr<JCGpuProgramTemplate> owner;
        JCGpuProgram* program = nullptr;
    };
    std::array<Slot, kSlotCount> m_vSlots;
};

}  // namespace omsa
