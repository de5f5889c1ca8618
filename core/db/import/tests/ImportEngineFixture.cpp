/*
 * Attaches the shared engine to the manager made by the base SetUp, and runs one frame after that
 * manager is destroyed.
 */
#include "core/db/import/tests/ImportEngineFixture.h"

#include "testing/engine/context/SharedEngine.h"

namespace ImportTest {

void ImportEngineFixture::SetUp()
{
    ImportFixture::SetUp();
    mgr->SetContext(SharedEngine().Get());
}

void ImportEngineFixture::TearDown()
{
    ImportFixture::TearDown();
    SharedEngine().Frame();
}

}  // namespace ImportTest
