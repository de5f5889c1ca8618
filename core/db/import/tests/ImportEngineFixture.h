#pragma once

// The import fixture with the project manager on one headless engine, shared
// by the test program.
#include "core/db/import/tests/ImportFixture.h"

namespace ImportTest {

class ImportEngineFixture : public ImportFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace ImportTest
