#pragma once
// Stands in for the pull-to-refresh controls that lists put above and below their rows:
// a header that a pull down past the top starts (its scroll view lets go of the drag with
// the header wholly in view, ScrollView.h), and a footer that starts by itself once the
// list is scrolled to its end (or when it is tapped). Each runs its refreshing callback
// as it starts and stays refreshing until told to end; a footer can also say that no more
// data is there, and then starts no more until reset. The control keeps a title per
// state and shows the current one in its state label, with a spinner beside it (in the
// middle while the label is hidden) while it refreshes. A header that ends its refresh
// lets its scroll view's content go back up to the top. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "oskit/ActivityIndicator.h"
#include "oskit/Label.h"
#include "oskit/View.h"

namespace oskit {

class ScrollView;

class RefreshControl : public View {
public:
    static constexpr double kHeight = 44;
    enum class Kind { Header, Footer };
    enum class State { Idle, Refreshing, NoMoreData };

    RefreshControl(Kind kind, std::function<void()> refreshingBlock);
    const char* className() const override { return "RefreshControl"; }

    Kind kind() const { return m_eKind; }
    State state() const { return m_eState; }
    // "idle", "refreshing" or "noMoreData".
    static const char* stateName(State state);
    bool isRefreshing() const { return m_eState == State::Refreshing; }

    // Idle to refreshing: the callback runs. Nothing in any other state.
    void beginRefreshing();
    // Back to idle (from refreshing; a footer with no more data stays so).
    void endRefreshing();
    // Footer: into the no-more-data state; reset brings it back to idle.
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();

    void setTitle(std::string title, State state);
    const std::string& title(State state) const { return m_sTitles[static_cast<int>(state)]; }
    // The title of the state the control is in.
    const std::string& currentTitle() const { return title(m_eState); }
    const std::shared_ptr<Label>& stateLabel() const { return m_pStateLabel; }
    const std::shared_ptr<ActivityIndicator>& indicator() const { return m_pIndicator; }

    // A footer that is idle starts when tapped.
    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;

private:
    friend class ScrollView;
    void setState(State state);
    // Placed by its scroll view: the header above the content, the footer below it.
    void placeIn(const ScrollView& scroll);
    // The spinner beside the title, or in the middle while the label is hidden.
    void placeIndicator();
    // The scroll view the control sits in (in its content view); null outside one.
    ScrollView* scrollView() const;

    Kind m_eKind;
    State m_eState = State::Idle;
    std::function<void()> m_fnRefreshing;
    std::string m_sTitles[3];
    std::shared_ptr<Label> m_pStateLabel;
    std::shared_ptr<ActivityIndicator> m_pIndicator;
};

}  // namespace oskit
