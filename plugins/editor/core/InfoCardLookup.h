#pragma once

namespace Terrix {

class IInfoCard;

// The card controller among the view controllers; null without it.
IInfoCard* FindInfoCard();

}  // namespace Terrix
