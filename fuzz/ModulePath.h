// The module's whole capture and display path, driven by arbitrary bytes:
// packets reach the exports' callback and the real unpackers, the window is
// visible with auto-roll on, every capture is shown and its other body
// switched to, and navigation, clearing and capacity changes come between.
// A model of the store and of the display says what the window must show;
// Run answers the first difference. The fuzz target and the replay of kept
// inputs in the tests share this driver.
//
// Input: byte 0 picks the capacity, then steps of
//   [control] [length, 16-bit big-endian] [length bytes, fewer at the end]
// control bits 0-2: after the packet 0 nothing, 1 head, 2 up, 3 down,
// 4 last, 5 jump to (argument - 2), 6 clear, 7 capacity (argument - 1),
// or with argument 15 capture off/on; bit 3: click Switchbtn afterwards;
// bits 4-7: the argument.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ObjectPool.h"
#include "X7CommObject.h"
#include "X7SDK.h"
#include "codec/PacketCodec.h"
#include "codec/Unpackers.h"
#include "cominfo/TCommFilter.h"
#include "cominfo/TfrmComminfo.h"
#include "i18n.h"
#include "logformat/MaskFields.h"
#include "module/Module.h"
#include "platform/OutsideWorld.h"
#include "platform/StringGrid.h"

// Init and ShowCommForm are the module's own, which take the world; the
// exports give them the real one.
extern "C" {
void Uninit();
void SetLogNum(uint8_t enabled, int32_t count);
}

namespace module_path {

// The few host services the path needs: defaults for every caption, the
// real unpackers, and a channel that delivers at once.
class Host final : public IServiceRegistry, ITranslator, IObjectPool, IX7Comm {
public:
    void AddRef() override {}
    void Release() override {}
    IService* GetService(std::u16string_view name) override {
        if (name == u"Internationalization") return static_cast<ITranslator*>(this);
        if (name == u"ObjectPool") return static_cast<IObjectPool*>(this);
        if (name == u"X7Comm") return static_cast<IX7Comm*>(this);
        return nullptr;
    }
    std::string Translate(std::string_view, std::string_view defaultText) override {
        return std::string(defaultText);
    }
    IPoolObject* CreateObject(std::string_view className) override { return CreateUnpacker(className); }
    void ReleaseObject(IPoolObject* object) override { delete object; }
    void SetPacketCallback(PacketCallback callback, int32_t) override { callback_ = callback; }

    bool Deliver(const uint8_t* data, int32_t length) {
        if (!callback_) return false;
        callback_(data, length, 0);
        return true;
    }

private:
    PacketCallback callback_ = nullptr;
};

// The world the path runs in: the switch on the command line, and any
// message box or save dialog is a failure here: the real unpackers never
// throw, and nothing saves.
class ModalTrap final : public platform::OutsideWorld {
public:
    void ShowMessage(QWidget*, const std::string& text, const std::string& caption, unsigned) override {
        Note(caption + ": " + text);
    }
    std::unique_ptr<platform::SaveDialog> MakeSaveDialog(QWidget*, const std::string&,
                                                         const std::string&) override {
        return std::make_unique<Cancelled>(*this);
    }
    std::vector<std::string> CommandLineArguments() override { return {"commlog-fuzz", "-NetTap"}; }
    std::string shown;

private:
    class Cancelled final : public platform::SaveDialog {
    public:
        explicit Cancelled(ModalTrap& trap) : trap_(trap) {}
        std::optional<std::string> Execute() override {
            trap_.Note("the save dialog");
            return std::nullopt;
        }

    private:
        ModalTrap& trap_;
    };
    void Note(const std::string& what) {
        if (shown.empty()) shown = what;
    }
};

// What the display must show for one packet, from the codec alone.
struct Expected {
    std::vector<uint8_t> bytes;
    std::optional<codec::DecodedPacket> packet;
    int32_t functionNo = 0;  // the unpacker answers 0 after a failed unpack
    bool hasOther = false;
};

inline Expected Expect(const uint8_t* data, size_t size) {
    Expected e;
    e.bytes.assign(data, data + size);
    e.packet = codec::DecodePacket(e.bytes.data(), e.bytes.size());
    if (e.packet) {
        e.functionNo = e.packet->header.functionNo;
        e.hasOther = e.packet->FindSection(codec::kOtherBodyFirst, codec::kOtherBodySecond) != nullptr;
    }
    return e;
}

class Driver {
public:
    Driver() { ok_ = module::Init(nullptr, &host_, trap_) && module::ShowCommForm(trap_); }
    ~Driver() { Uninit(); }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Replays one input from a cleared window; empty when all went as expected.
    std::string Run(const uint8_t* data, size_t size) {
        if (!ok_ || !FindWindow()) return "the window could not be made and shown";
        failure_.clear();
        Reset(size ? data[0] : 0);
        for (size_t at = 1; at + 3 <= size && failure_.empty();) {
            const uint8_t control = data[at];
            const size_t length = std::min<size_t>((size_t(data[at + 1]) << 8) | data[at + 2], size - at - 3);
            at += 3;
            Step(control, data + at, length);
            at += length;
        }
        if (failure_.empty() && !trap_.shown.empty()) failure_ = "a modal came up: " + trap_.shown;
        return failure_;
    }

    uint64_t Delivered() const { return delivered_; }

private:
    void Reset(uint8_t first) {
        trap_.shown.clear();
        clear_->click();
        if (switch_->isEnabled()) switch_->click();
        model_.clear();
        enabled_ = true;
        SetLogNum(1, 1 + first % 8);
        max_ = 1 + first % 8;
        cur_ = form_->CurIndex();
        Require(form_->CurIndex() == 0 && form_->Records().Empty(), "clear leaves an empty store at index 0");
    }

    void Step(uint8_t control, const uint8_t* packet, size_t length) {
        Capture(packet, length);
        const int arg = control >> 4;
        switch (control & 7) {
            case 1:
                Navigate(head_, 0);
                break;
            case 2:
                Navigate(up_, std::max(cur_ - 1, 0));
                break;
            case 3:
                Navigate(down_, std::min(cur_ + 1, Count() - 1));
                break;
            case 4:
                Navigate(last_, Count() - 1);
                break;
            case 5:
                Jump(arg - 2);
                break;
            case 6:
                Clear();
                break;
            case 7:
                arg == 15 ? Toggle() : Capacity(arg - 1);
                break;
            default:
                break;
        }
        if (control & 8) Switch();
    }

    void Capture(const uint8_t* packet, size_t length) {
        Expected e = Expect(packet, length);
        const bool filtered = form_->Filter() && form_->Filter()->Matches(std::to_string(e.functionNo));
        host_.Deliver(packet, static_cast<int32_t>(length));
        ++delivered_;
        if (length == 0 || !enabled_ || filtered) {
            Require(form_->Records().Count() == Count(), "an ignored packet changes nothing");
            return;
        }
        if (Count() >= max_) model_.pop_front();
        model_.push_back(std::move(e));
        cur_ = Count() - 1;
        Require(form_->Records().Count() == Count() && form_->Records().Count() <= std::max(max_, Count()),
                "the store holds what was captured, within its capacity");
        const PacketRecord* stored = form_->Records().At(cur_);
        Require(stored && std::equal(stored->Data, stored->Data + stored->Size, model_.back().bytes.begin(),
                                     model_.back().bytes.end()),
                "the newest record is a copy of the packet");
        CheckShown("capture");
    }

    void Navigate(QPushButton* button, int32_t expected) {
        button->click();
        cur_ = expected;
        CheckShown(button->objectName().toStdString());
    }

    // Below 1 goes to the first record, past the end to the last (-1 when empty).
    void Jump(int target) {
        moveto_->setText(QString::number(target));
        Navigate(jump_, std::min(std::max(target - 1, 0), Count() - 1));
    }

    void Clear() {
        clear_->click();
        model_.clear();
        cur_ = 0;
        Require(form_->Records().Empty() && form_->CurIndex() == 0 && Text(counter_) == "0 / 0" &&
                    Text(function_).empty() && AllCellsEmpty(),
                "clear empties the store and blanks the display");
    }

    void Capacity(int32_t count) {
        SetLogNum(enabled_ ? 1 : 0, count);
        if (count < 1) {
            max_ = 10;
            Require(form_->MaxRecords() == 10 && form_->Records().Count() == Count(),
                    "a count below 1 means 10");
            return;
        }
        max_ = count;
        while (Count() > count) model_.pop_back();
        if (!model_.empty()) cur_ = 1;
        Require(form_->Records().Count() == Count(), "trimming keeps the oldest records");
        CheckShown("capacity");
    }

    void Toggle() {
        enabled_ = !enabled_;
        SetLogNum(enabled_ ? 1 : 0, max_);
        while (Count() > max_) model_.pop_back();
        if (!model_.empty()) cur_ = 1;
        CheckShown("capture switch");
    }

    // Clicking a disabled button does nothing, as for a user.
    void Switch() {
        if (!switch_->isEnabled()) return;
        switch_->click();
        Require(!switch_->isEnabled(), "the switch button is disabled by its click");
        if (model_.empty()) return;
        const Expected& e = Shown();
        CheckHeader(e, "switch");
        const codec::SectionView* other =
            e.packet->FindSection(codec::kOtherBodyFirst, codec::kOtherBodySecond);
        Require(other != nullptr, "the switch button was enabled for a record with another body");
        if (!other) return;
        const auto table = codec::DecodeBody(other->data, size_t(other->length));
        if (!table || table->rows.empty()) {
            Require(AllCellsEmpty(), "another body without rows leaves the grid empty");
        } else if (e.functionNo == codec::kFileDataFunction) {
            CheckFileSize(e.packet->bodyLength, "other body of a file packet");
        } else {
            CheckTable(*table, "other body");
        }
    }

    void CheckShown(const std::string& after) {
        Require(form_->CurIndex() == cur_, after + ": the index on display");
        if (model_.empty() || !failure_.empty()) return;
        const Expected& e = Shown();
        const int32_t index = Clamped();
        Require(Text(counter_) == std::to_string(index + 1) + " / " + std::to_string(Count()),
                after + ": the counter");
        CheckHeader(e, after);
        Require(switch_->isEnabled() == e.hasOther, after + ": the switch button follows the other body");
        if (!e.packet) {
            Require(AllCellsEmpty(), after + ": a packet that does not unpack leaves the grid empty");
        } else if (e.functionNo == codec::kFileDataFunction) {
            CheckFileSize(e.packet->bodyLength, after + ": file packet");
        } else if (!e.packet->body || e.packet->bodyLength == 0) {
            Require(AllCellsEmpty(), after + ": no body, empty grid");
        } else {
            const auto table = codec::DecodeBody(e.packet->body, size_t(e.packet->bodyLength));
            CheckTable(table ? *table : codec::BizTable{}, after + ": main body");
        }
    }

    void CheckHeader(const Expected& e, const std::string& after) {
        Require(Text(function_) == std::to_string(e.functionNo), after + ": the function number");
    }

    void CheckFileSize(int32_t bodyLength, const std::string& what) {
        const platform::StringGrid& g = *grid_;
        Require(g.ColCount() == 2 && g.RowCount() == 2 && g.Cells(0, 0) == "FileSize" &&
                    g.Cells(0, 1) == std::to_string(bodyLength),
                what + ": the file-size layout");
    }

    // The grid looks values up by name, so a repeated name shows its first field.
    void CheckTable(const codec::BizTable& t, const std::string& what) {
        const platform::StringGrid& g = *grid_;
        const int32_t fields = static_cast<int32_t>(t.fields.size());
        const int32_t rows = static_cast<int32_t>(t.rows.size());
        Require(g.ColCount() == fields + 1 && g.RowCount() == std::max(rows + 1, 9) && g.Cells(0, 0) == "No.",
                what + ": the grid's size");
        if (!failure_.empty()) return;
        std::map<std::string, size_t> first;
        for (size_t j = 0; j < t.fields.size(); ++j) first.emplace(t.fields[j].name, j);
        for (int32_t j = 0; j < fields; ++j)
            Require(g.Cells(j + 1, 0) == t.fields[size_t(j)].name, what + ": a field name");
        for (int32_t k = 0; k < rows && failure_.empty(); ++k) {
            Require(g.Cells(0, k + 1) == std::to_string(k + 1), what + ": a row number");
            for (int32_t j = 0; j < fields; ++j) {
                const size_t f = first[t.fields[size_t(j)].name];
                const std::string& value = t.rows[size_t(k)][f];
                std::string text;
                if (t.fields[f].type == codec::FieldType::Raw)
                    text = std::to_string(value.size());
                else
                    text = logformat::IsMaskedFieldName(t.fields[f].name) ? logformat::kMaskedText : value;
                Require(g.Cells(j + 1, k + 1) == text, what + ": a cell");
            }
        }
    }

    bool AllCellsEmpty() const {
        const platform::StringGrid& g = *grid_;
        for (int c = 0; c < g.ColCount(); ++c)
            for (int r = 0; r < g.RowCount(); ++r)
                if (!g.Cells(c, r).empty()) return false;
        return true;
    }

    void Require(bool condition, const std::string& what) {
        if (!condition && failure_.empty()) failure_ = what;
    }

    // The window and the controls the path uses, found by object name as a
    // host finds them; false when one is not there.
    bool FindWindow() {
        form_ = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmComminfo") && !form_)
                form_ = dynamic_cast<TfrmComminfo*>(top);
        QTableView* table = nullptr;
        if (!form_ || !Find(head_, "headbtn") || !Find(up_, "upbtn") || !Find(down_, "downbtn") ||
            !Find(last_, "lastbtn") || !Find(jump_, "mvbtn") || !Find(clear_, "clearbtn") ||
            !Find(switch_, "Switchbtn") || !Find(moveto_, "moveto") || !Find(counter_, "countpos") ||
            !Find(function_, "functionedt") || !Find(table, "StringGrid1"))
            return false;
        // The grid has no meta-object of its own: found as the view it is.
        grid_ = dynamic_cast<const platform::StringGrid*>(table);
        return grid_ != nullptr;
    }
    template <class T>
    bool Find(T*& control, const char* name) const {
        control = form_->findChild<T*>(QLatin1String(name));
        return control != nullptr;
    }

    static std::string Text(const QLabel* label) { return label->text().toStdString(); }
    int32_t Count() const { return static_cast<int32_t>(model_.size()); }
    int32_t Clamped() const { return std::clamp(cur_, 0, Count() - 1); }
    const Expected& Shown() const { return model_[size_t(Clamped())]; }

    Host host_;
    ModalTrap trap_;
    bool ok_ = false;
    TfrmComminfo* form_ = nullptr;
    QPushButton *head_ = nullptr, *up_ = nullptr, *down_ = nullptr, *last_ = nullptr, *jump_ = nullptr,
                *clear_ = nullptr, *switch_ = nullptr;
    QLineEdit* moveto_ = nullptr;
    QLabel *counter_ = nullptr, *function_ = nullptr;
    const platform::StringGrid* grid_ = nullptr;
    std::deque<Expected> model_;
    int32_t max_ = 10;
    int32_t cur_ = 0;
    bool enabled_ = true;
    uint64_t delivered_ = 0;
    std::string failure_;
};

}  // namespace module_path
