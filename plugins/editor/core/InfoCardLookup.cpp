/*
 * Walks the view controllers for one that also implements the info card interface, so callers need
 * not know the card's concrete class.
 */
#include "plugins/editor/core/InfoCardLookup.h"

#include "plugins/biz/BizLookup.h"
#include "plugins/editor/comptree/IInfoCard.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/EditorKeys.h"

namespace Terrix {

IInfoCard* FindInfoCard() {
    auto* controllers = BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName);
    IInfoCard* card = nullptr;
    if (controllers)
        controllers->forEachController([&card](IController& controller) {
            // The walk cannot be stopped from here, so this test keeps the first match.
            if (!card) card = dynamic_cast<IInfoCard*>(&controller);
        });
    return card;
}

}  // namespace Terrix
