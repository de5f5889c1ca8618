#pragma once

#include <memory>
#include <string>

#include "tools/timing/ZKCalTestModelExport.h"

// Times the scope it lives in under a name: starts the registry's timer when
// constructed and stops it when destroyed.
//   bSummary true:  the time is only accumulated; IZKTMTestOper::WriteAll writes it.
//   bSummary false: the name's section is rewritten at every stop.
//   bEnabled false: the object does nothing.
class ZKCALTESTMODEL_API CZKTMTimeTestCase {
public:
    CZKTMTimeTestCase(const std::wstring& name, bool bSummary, bool bEnabled);
    CZKTMTimeTestCase(const wchar_t* name, bool bSummary, bool bEnabled);
    ~CZKTMTimeTestCase();

    // Shares the other object's record: both then stop the same name.
    CZKTMTimeTestCase& operator=(const CZKTMTimeTestCase& other);

private:
    struct Record;
    std::shared_ptr<Record> m_record;
};
