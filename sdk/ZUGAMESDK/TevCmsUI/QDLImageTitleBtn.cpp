// A button with its picture above its title; see QDLImageTitleBtn.h.
#include "sdk/ZUGAMESDK/TevCmsUI/QDLImageTitleBtn.h"

#include "sdk/ZUGAMESDK/Tool/UIButtonTCImageTitleSpacing.h"

void QDLImageTitleBtn::awakeFromNib() {
    UIButtonTCImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(*this, UIButtonTCImageTitleSpacing::ImageTop, 10);
}
