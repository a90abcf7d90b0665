#include "logformat/MaskFields.h"

#include <string>

#include "logformat/AsciiCase.h"

namespace logformat {

const char* const kMaskFields =
    "password,password_in,password_old,password_out,password2,password1,password_reset,"
    "password_old_reset,auth_password,author_op_password,author_password,bCustPwd,bk_password,"
    "bondaccount1pass,bondaccount2pass,bondaccountpass,combine_password,entrust_password,"
    "fund_password,ftp_password,fund_pwd,fund_pwd_old,fundpwd,fundpwd_old,new_password,"
    "old_password,query_password,querypwd,querypwd_old,sCustPwd,sCustPwd2,secu_fundpwd,sNewPwd,"
    "sOldPwd,tmp_password,fundpwd_reset,querypwd_reset,fundpwd_old_reset,querypwd_old_reset,"
    "bk_password_t,fund_password_old,fund_password_new,auditop_password,bk_password_new,"
    "bk_password_new_t,bank_password,op_password,urgent_password";

namespace {

// ",text," with A to Z lowered. Built by appending: g++ 12 at -O3 warns
// falsely on "," + text + ",".
std::string FramedLower(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back(',');
    for (char c : text) out.push_back(LowerAscii(c));
    out.push_back(',');
    return out;
}

}  // namespace

// The comma-framed search of the window's rule: whole names only, and a
// name that itself spans several listed names is masked as well.
bool IsMaskedFieldName(std::string_view name) {
    if (name.empty()) return false;
    static const std::string list = FramedLower(kMaskFields);
    return list.find(FramedLower(name)) != std::string::npos;
}

}  // namespace logformat
