#pragma once
// Stands in slot 0 for the public dispatcher in the image tests and does what it does
// for the image records, noting each as a line:
//   "create ID"          createImage: the image is registered under ID (the address is
//                        kept in addresses[ID])
//   "delete ID"          deleteImage: the image manager deletes it and frees the id
//   "merge ID FLAG"      ImageEnableMerageInAtlas
//   "release ID"         ImageReleaseTexture
// A script thread's start (command 0) is passed over; any other record ends the stream
// with a line "other CMD". Render thread; the test
// thread reads under the lock and waits on the condition.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "render/JCICmdDispatch.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "support/GiveUp.h"

namespace omsa::test {

struct ImageRecords {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> lines;
    std::map<int, uint64_t> addresses;

    int count(const std::string& line) {
        std::lock_guard<std::mutex> hold(lock);
        int n = 0;
        for (const std::string& l : lines) n += l == line;
        return n;
    }
    uint64_t address(int id) {
        std::lock_guard<std::mutex> hold(lock);
        return addresses[id];
    }
    std::vector<std::string> all() {
        std::lock_guard<std::mutex> hold(lock);
        return lines;
    }
    // Waits until `line` has been seen `times` times.
    bool waitFor(const std::string& line, int times = 1, std::chrono::milliseconds bound = omsa_test::kGiveUp) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, bound, [&] {
            int n = 0;
            for (const std::string& l : lines) n += l == line;
            return n >= times;
        });
    }
};

class ImageRecorder : public JCICmdDispatch {
public:
    ImageRecorder(ImageRecords& records, JCImageManager* images) : m_kRecords(records), m_pImages(images) {}

    bool restartJSThread() override { return true; }
    bool dispatchRenderCmdWhenLostedDevice(JCMemClass& s, int frame) override { return dispatchRenderCmd(s, frame); }
    bool dispatchRenderCmd(JCMemClass& s, int) override {
        if (!cmdRecordFits(s, 4)) return endStream(s);
        const int32_t cmd = cmdRead<int32_t>(s, 0);
        switch (cmd) {
            case 0:  // a script thread's start, which may come after the recorder took the slot
                s.m_nReadPos += 4;
                return true;
            case 1: {
                if (!cmdRecordFits(s, 16)) return endStream(s);
                const int32_t id = cmdRead<int32_t>(s, 4);
                const uint64_t handle = cmdRead<uint64_t>(s, 8);
                s.m_nReadPos += 16;
                auto* image = reinterpret_cast<JCImage*>(static_cast<uintptr_t>(handle));
                m_pImages->setImage(id, image);
                note("create " + std::to_string(id), id, handle);
                return true;
            }
            case 2: {
                if (!cmdRecordFits(s, 8)) return endStream(s);
                const int32_t id = cmdRead<int32_t>(s, 4);
                s.m_nReadPos += 8;
                m_pImages->deleteImage(id);
                note("delete " + std::to_string(id));
                return true;
            }
            case 27: {
                if (!cmdRecordFits(s, 12)) return endStream(s);
                const int32_t id = cmdRead<int32_t>(s, 4);
                const int32_t flag = cmdRead<int32_t>(s, 8);
                s.m_nReadPos += 12;
                if (JCImage* image = m_pImages->getImage(id)) image->m_bMergeInAtlas = flag > 0;
                note("merge " + std::to_string(id) + " " + std::to_string(flag));
                return true;
            }
            case 28: {
                if (!cmdRecordFits(s, 8)) return endStream(s);
                const int32_t id = cmdRead<int32_t>(s, 4);
                s.m_nReadPos += 8;
                if (JCImage* image = m_pImages->getImage(id)) image->releaseTexture();
                note("release " + std::to_string(id));
                return true;
            }
            default:
                note("other " + std::to_string(cmd));
                return endStream(s);
        }
    }

private:
    bool endStream(JCMemClass& s) {
        s.m_nReadPos = s.m_nDataSize;
        return true;
    }
    void note(const std::string& line, int id = -1, uint64_t handle = 0) {
        {
            std::lock_guard<std::mutex> hold(m_kRecords.lock);
            m_kRecords.lines.push_back(line);
            if (id >= 0) m_kRecords.addresses[id] = handle;
        }
        m_kRecords.changed.notify_all();
    }

    ImageRecords& m_kRecords;
    JCImageManager* m_pImages;
};

}  // namespace omsa::test
