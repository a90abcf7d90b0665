/*
 * Merges Google Benchmark JSON files into one result per run name. Each Load appends a file's
 * times and counters to the raw samples in runs_, then rebuilds results_ from all samples gathered
 * so far, so medians span every file rather than being medians of medians. Times are converted to
 * nanoseconds on the way in, which lets files with different units mix. Find answers from
 * results_, so load every file before looking anything up.
 */
#include "bench/report/Results.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace report {

namespace {

// "ns", like any unit not listed, leaves the number as it is; 2.5 with unit "ms" becomes 2.5e6.
double NanosecondsPer(const QString& unit) {
    if (unit == "us") return 1e3;
    if (unit == "ms") return 1e6;
    if (unit == "s") return 1e9;
    return 1;
}

// Fields of an entry that are not counters.
bool IsCounter(const QString& key, const QJsonValue& value) {
    // The JSON puts user counters beside the library's own numeric fields, so a counter is
    // recognised by elimination: a number whose key is not listed here.
    static const QStringList known = {"family_index", "per_family_instance_index",
                                      "repetitions",  "repetition_index",
                                      "threads",      "iterations",
                                      "real_time",    "cpu_time"};
    return value.isDouble() && !known.contains(key);
}

// Takes a copy because it sorts. An even count averages the middle two: {4, 1, 3, 2} gives 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

bool Results::Load(const std::string& path, std::string& message) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        message = path + ": " + file.errorString().toStdString();
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        message = path + ": not benchmark JSON (" + parse.errorString().toStdString() + ")";
        return false;
    }
    const QJsonObject root = doc.object();
    const QJsonObject context = root["context"].toObject();
    if (context.contains("commlog_cpu")) {
        const QString program = context["executable"].toString().section('/', -1);
        context_.cores.push_back((program + " " + context["commlog_cpu"].toString()).toStdString());
    }
    // A cpus of 0 means no machine data has been taken yet; later files then leave the first
    // file's values alone.
    if (context_.cpus == 0) {
        context_.cpus = context["num_cpus"].toInt();
        context_.mhz = context["mhz_per_cpu"].toDouble();
        for (const QJsonValue v : context["load_avg"].toArray()) context_.loadAverage.push_back(v.toDouble());
    }
    for (const QJsonValue value : root["benchmarks"].toArray()) {
        const QJsonObject entry = value.toObject();
        // Aggregates are made here, over every process's runs.
        if (entry["run_type"].toString() == "aggregate") continue;
        // The entry is created before the error check, so a benchmark whose runs all failed still
        // gets a result, with its error text and zero runs.
        Runs& runs = runs_[entry["run_name"].toString(entry["name"].toString()).toStdString()];
        if (entry["error_occurred"].toBool()) {
            runs.error = entry["error_message"].toString().toStdString();
            if (runs.error.empty()) runs.error = "error";
            continue;
        }
        runs.nanoseconds.push_back(entry["real_time"].toDouble() *
                                   NanosecondsPer(entry["time_unit"].toString()));
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (IsCounter(it.key(), it.value()))
                runs.counters[it.key().toStdString()].push_back(it.value().toDouble());
    }
    results_.clear();
    for (const auto& [name, runs] : runs_) {
        Result& r = results_[name];
        r.error = runs.error;
        r.runs = static_cast<int>(runs.nanoseconds.size());
        r.nanoseconds = Median(runs.nanoseconds);
        r.fastest = runs.nanoseconds.empty()
                        ? 0
                        : *std::min_element(runs.nanoseconds.begin(), runs.nanoseconds.end());
        for (const auto& [counter, values] : runs.counters) r.counters[counter] = Median(values);
    }
    return true;
}

// The pointer leads into results_, which the next Load clears, so it must not be kept across one.
const Result* Results::Find(const std::string& name) const {
    auto it = results_.find(name);
    return it == results_.end() ? nullptr : &it->second;
}

}  // namespace report
