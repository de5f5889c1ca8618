/*
 * Turns an object's lifetime into a Begin and End pair on the shared registry. Both calls pass
 * bSummary inverted, because a summary timer is one that does not write on stop.
 */
#include "tools/timing/CZKTMTimeTestCase.h"

#include "tools/timing/IZKTMTestOper.h"

struct CZKTMTimeTestCase::Record {
    std::wstring name;
    bool bSummary = false;
    bool bEnabled = false;

    bool active() const { return bEnabled && !name.empty(); }
};

CZKTMTimeTestCase::CZKTMTimeTestCase(const std::wstring& name, bool bSummary, bool bEnabled)
    : m_record(std::make_shared<Record>(Record{name, bSummary, bEnabled})) {
    if (m_record->active()) GetITMTestOper()->Begin(m_record->name, !m_record->bSummary);
}

CZKTMTimeTestCase::CZKTMTimeTestCase(const wchar_t* name, bool bSummary, bool bEnabled)
    : CZKTMTimeTestCase(std::wstring(name ? name : L""), bSummary, bEnabled) {}

CZKTMTimeTestCase::~CZKTMTimeTestCase() {
    if (m_record->active()) GetITMTestOper()->End(m_record->name, !m_record->bSummary);
}

CZKTMTimeTestCase& CZKTMTimeTestCase::operator=(const CZKTMTimeTestCase& other) {
    // The previous record is released without an End, so its timer gains no count from this
    // object.
    m_record = other.m_record;
    return *this;
}
