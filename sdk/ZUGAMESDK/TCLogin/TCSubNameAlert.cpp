// The sub-account name alert; see TCSubNameAlert.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCLogin/TCSubNameAlert.h"

#include "oskit/AlertController.h"
#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"

// Asks for a name in an alert and passes it on only if its length is valid. The confirm handler is
// tied to the owner view, not to the presenter: it uses the view to end editing and to show the
// toast. A refused name does not bring the alert back, so the caller has to present it again.
void TCSubNameAlert::present(oskit::ViewController& presenter, const std::string& title,
                             std::weak_ptr<oskit::View> owner, std::function<void(const std::string& name)> accepted) {
    std::shared_ptr<oskit::AlertController> alert = oskit::AlertController::create(title, "");
    alert->addTextField([](oskit::TextField& field) { field.setPlaceholder("名称不能超过8个字符"); });
    alert->addAction({"取消", oskit::AlertAction::Style::Destructive, {}, true});
    // The handler runs once the alert has gone: it keeps the field it reads.
    std::shared_ptr<oskit::TextField> field = alert->textFields().front();
    alert->addAction({"确认", oskit::AlertAction::Style::Default,
                      omsa::whileAlive(owner,
                                       [view = owner.lock().get(), field,
                                        accepted = std::move(accepted)](const oskit::AlertAction&) {
                                           TCFormKit::endEditing(*view);
                                           // The count is in UTF-16 units, not visible characters:
                                           // eight common Chinese characters pass and nine fail,
                                           // while five emoji of two units each make 10 and fail
                                           // too.
                                           if (!isValidLength(field->text16().size())) {
                                               QDLMessage::showMessage(std::string("请输入有效字符"), view);
                                               return;
                                           }
                                           accepted(field->text());
                                       }),
                      true});
    presenter.presentViewController(alert, true);
}
