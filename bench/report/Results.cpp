/*
 * Reads benchmark JSON with Qt and keeps one result per run name, with times converted to
 * nanoseconds. Load can be called for several files, whose entries merge into the same maps; a
 * rank stored beside each result decides whether a later entry replaces it. Find then looks a
 * result up by its exact run name.
 */
#include "bench/report/Results.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace report {

namespace {

// "ns", an absent unit and an unknown one all give 1.
double NanosecondsPer(const QString& unit) {
    if (unit == "us") return 1e3;
    if (unit == "ms") return 1e6;
    if (unit == "s") return 1e9;
    return 1;
}

// Fields of an entry that are not counters.
bool IsCounter(const QString& key, const QJsonValue& value) {
    // Any other numeric field counts as a counter, so a new standard field in the JSON would show
    // up among them until it is listed here.
    static const QStringList known = {"family_index", "per_family_instance_index",
                                      "repetitions",  "repetition_index",
                                      "threads",      "iterations",
                                      "real_time",    "cpu_time"};
    return value.isDouble() && !known.contains(key);
}

Result ResultOf(const QJsonObject& entry) {
    Result result;
    result.nanoseconds = entry["real_time"].toDouble() * NanosecondsPer(entry["time_unit"].toString());
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (IsCounter(it.key(), it.value())) result.counters[it.key().toStdString()] = it.value().toDouble();
    if (entry["error_occurred"].toBool()) {
        result.error = entry["error_message"].toString().toStdString();
        // Readers recognise a failed benchmark by a non-empty error, so an empty message needs
        // this stand-by text.
        if (result.error.empty()) result.error = "error";
    }
    return result;
}

// Which entry of a benchmark stands for it: the fastest of its repetitions,
// else their median, else its single run; 0 for the other aggregates.
int Rank(const QJsonObject& entry) {
    if (entry["run_type"].toString() != "aggregate") return 1;
    const QString aggregate = entry["aggregate_name"].toString();
    if (aggregate == "min") return 3;
    if (aggregate == "median") return 2;
    return 0;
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
    // The machine context is taken once; files loaded after a CPU count is known do not change it.
    if (context_.cpus == 0) {
        const QJsonObject context = root["context"].toObject();
        context_.cpus = context["num_cpus"].toInt();
        context_.mhz = context["mhz_per_cpu"].toDouble();
        for (const QJsonValue v : context["load_avg"].toArray()) context_.loadAverage.push_back(v.toDouble());
    }
    for (const QJsonValue value : root["benchmarks"].toArray()) {
        const QJsonObject entry = value.toObject();
        // Aggregates add a suffix such as "_min" to name but share run_name, which lets them
        // compete with the single runs.
        const std::string name = entry["run_name"].toString(entry["name"].toString()).toStdString();
        const int rank = Rank(entry);
        // An unseen name has rank 0, so any usable entry is taken. Equal ranks replace, so the
        // last one wins: runs of rank 1 give way to the median (2) and that to the minimum (3), in
        // whatever order they come.
        if (rank == 0 || rank < rank_[name]) continue;
        results_[name] = ResultOf(entry);
        rank_[name] = rank;
    }
    return true;
}

// The pointer stays valid while this object lives, but a later Load may change the result behind
// it.
const Result* Results::Find(const std::string& name) const {
    auto it = results_.find(name);
    return it == results_.end() ? nullptr : &it->second;
}

}  // namespace report
