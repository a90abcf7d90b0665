#include "bench/BenchForm.h"

#include <QCheckBox>
#include <QTest>

#include "codec/TBizUnpacker.h"
#include "codec/TX7CommDataUnpacker.h"
#include "support/Controls.h"

namespace bench {

BenchForm::BenchForm(const FormOptions& options) {
    if (options.headerUnpacker) header_ = std::make_unique<TX7CommDataUnpacker>();
    if (options.bodyUnpackers) {
        biz1_ = std::make_unique<TBiz1Unpacker>();
        biz2_ = std::make_unique<TBiz2Unpacker>();
    }
    pool_ = std::make_unique<support::LendingPool>(header_.get(), biz1_.get(), biz2_.get());
    form_ = std::make_unique<TfrmComminfo>(nullptr, messages_);
    form_->BindObjectPool(pool_.get(), nullptr);
    // Whatever filter_log.ini lies beside the program must not decide what
    // a benchmark stores.
    form_->LoadFilter("/nonexistent/filter_log.ini");
    if (!options.filterPatterns.empty()) form_->LoadFilterValue(options.filterPatterns);
    form_->SetLogEnabled(true);
    support::Control<QCheckBox>(*form_, "atutoroll").setChecked(true);
}

// The window goes first: it hands the unpackers back to the pool, which
// leaves them to this form.
BenchForm::~BenchForm() { form_.reset(); }

bool BenchForm::Show() {
    form_->show();
    return QTest::qWaitForWindowExposed(form_.get());
}

}  // namespace bench
