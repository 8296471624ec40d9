#include "render/gpu/JCResource.h"

#include "render/gpu/JCResManager.h"

namespace omsa {

JCResource::~JCResource() {
    // Through the manager while still linked, even with nothing accounted (a resource
    // touched before its first upload), so the list's count stays true.
    if (m_pResManager != nullptr && (m_nAccountedSize != 0 || isLinked())) m_pResManager->freeRes(this, true);
    unlink();
}

int JCResource::restoreRes() { return 0; }

void JCResource::freeRes(bool) {}

void JCResource::touch(bool restoreIfFreed) {
    if (m_pResManager != nullptr) m_pResManager->touchRes(this, restoreIfFreed);
}

void JCResource::setResSize(int size) {
    if (size == m_nResSize) return;
    m_nResSize = size;
    if (m_pResManager != nullptr) m_pResManager->updateRes(this);
}

}  // namespace omsa
