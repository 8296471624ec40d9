/*
 * Runs a small state machine whose callback lists are emptied by state changes and filled by
 * registrations. Registering can itself start a reload: asking for readiness on a freed or failed
 * resource resets the state and calls restoreRes, whose outcome is expected to come back through
 * setState.
 */
#include "common/JCResStateDispatcher.h"

#include <utility>

namespace omsa {

int JCResStateDispatcher::restoreRes() { return 0; }

void JCResStateDispatcher::setState(ResState s) {
    m_nState = s;
    switch (s) {
        case STATE_READY: {
            std::vector<ReadyCB> ready = std::exchange(m_vOnReady, {});
            // The error list is emptied before the ready callbacks run, so error callbacks they
            // register survive.
            m_vOnError.clear();
            for (auto& fn : ready) fn(this);
            break;
        }
        case STATE_FREED: {
            std::vector<FreeCB> freed = std::exchange(m_vOnFree, {});
            for (auto& fn : freed) fn(this);
            break;
        }
        case STATE_ERROR: {
            std::vector<ErrorCB> failed = std::exchange(m_vOnError, {});
            m_vOnReady.clear();
            // The code is copied first, so all the callbacks receive the same value even if one of
            // them starts a reload that changes the member.
            const int code = m_nErrorCode;
            for (auto& fn : failed) fn(this, code);
            break;
        }
        case STATE_NONE:
            break;
    }
}

void JCResStateDispatcher::setOnReadyCB(const ReadyCB& fn) {
    switch (m_nState) {
        case STATE_READY:
            fn(this);
            break;
        case STATE_FREED:
        case STATE_ERROR:
            // State and queue are updated before restoreRes, because an override may finish at
            // once and call setState from inside it; fn must already be waiting then.
            m_nState = STATE_NONE;
            m_vOnReady.push_back(fn);
            restoreRes();
            break;
        case STATE_NONE:
            m_vOnReady.push_back(fn);
            break;
    }
}

void JCResStateDispatcher::setOnErrorCB(const ErrorCB& fn) {
    switch (m_nState) {
        case STATE_ERROR:
            m_nState = STATE_NONE;
            m_vOnError.push_back(fn);
            restoreRes();
            break;
        case STATE_NONE:
            m_vOnError.push_back(fn);
            break;
        case STATE_READY:
        case STATE_FREED:
            break;
    }
}

void JCResStateDispatcher::setOnFreeCB(const FreeCB& fn) {
    switch (m_nState) {
        case STATE_FREED:
            fn(this);
            break;
        case STATE_ERROR:
            m_nState = STATE_NONE;
            m_vOnFree.push_back(fn);
            break;
        case STATE_NONE:
        case STATE_READY:
            m_vOnFree.push_back(fn);
            break;
    }
}

}  // namespace omsa
