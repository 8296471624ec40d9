#pragma once
// A rectangle inside an atlas page: glyphs and small images live there. The atlas
// manager places it (JCAtlasManager::pushData); when its page is cleared or collected
// it loses its place and its next enable places it again through the restore function.
#include "render/gpu/JCDisplayRes.h"
#include "render/images/JCAtlas.h"

namespace omsa {

class JCInAtlasRes : public JCDisplayRes {
public:
    JCInAtlasRes() = default;
    ~JCInAtlasRes() override = default;

    // 1 when placed; otherwise 2 when the restore function placed it again, else 0.
    // Inline: text asks it for every glyph of every call.
    int enable() override { return m_bNeedRestore ? restore() : 1; }
    // The page's texture; null while the entry has no place.
    JCTexture* getTexture() override { return m_pAtlas != nullptr ? m_pAtlas->getTexture() : nullptr; }
    // x and y name the image's own top-left pixel; the page receives the upload one
    // pixel up and left, where its copied edge begins.
    bool mergeBitmapDataToTexture(BitmapData* bitmap, BOARDER_TYPE border, int x, int y) override;
    bool isInAtlas() override { return true; }
    virtual void setAtlas(JCAtlas* atlas) { m_pAtlas = atlas; }

    JCAtlas* m_pAtlas = nullptr;

private:
    // enable() for an entry without a place.
    int restore();
};

}  // namespace omsa
