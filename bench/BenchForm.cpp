#include "bench/BenchForm.h"

#include <QTest>

#include "codec/TBizUnpacker.h"
#include "codec/TX7CommDataUnpacker.h"
#include "cominfo/TCommFilter.h"

namespace bench {

BenchForm::BenchForm(const FormOptions& options) {
    if (options.headerUnpacker) header_ = std::make_unique<TX7CommDataUnpacker>();
    if (options.bodyUnpackers) {
        biz1_ = std::make_unique<TBiz1Unpacker>();
        biz2_ = std::make_unique<TBiz2Unpacker>();
    }
    form_ = std::make_unique<TfrmComminfo>(nullptr, messages_);
    form_->FPacketUnpacker = header_.get();
    form_->FBiz1Unpacker = biz1_.get();
    form_->FBiz2Unpacker = biz2_.get();
    // Whatever filter_log.ini lies beside the program must not decide what
    // a benchmark stores.
    delete form_->FFilter;
    form_->FFilter = new TCommFilter("/nonexistent/filter_log.ini");
    if (!options.filterPatterns.empty()) form_->FFilter->LoadFromValue(options.filterPatterns);
    form_->FLogEnabled = true;
    form_->atutoroll->setChecked(true);
}

// The window goes first: without a pool it only forgets the unpackers.
BenchForm::~BenchForm() { form_.reset(); }

bool BenchForm::Show() {
    form_->show();
    return QTest::qWaitForWindowExposed(form_.get());
}

}  // namespace bench
