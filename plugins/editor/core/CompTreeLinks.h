#pragma once

namespace Terrix {

// Points the component trees' links at the business framework's managers
// and the editor context, each looked up by name when the link runs.
void SetCompTreeLinks();
// Unsets every link.
void ResetCompTreeLinks();

}  // namespace Terrix
