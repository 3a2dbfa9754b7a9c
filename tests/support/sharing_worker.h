// What the processes of the catalog sharing test write, and how they tell what they did.
//
// Every worker owns a set of names; each write of one of them is a new version whose
// description depends only on the name and the version number, so that the test can tell
// afterwards whether the record holds exactly the last version its worker finished. Lengths
// vary so that rewrites grow out of their slots, shrink, and reuse the slots others freed.
// A worker ends by writing its outcome: the number of operations finished and refused, then
// one line per name with the last version finished (-1: uncatalogued).
#pragma once
#include <fstream>
#include <map>
#include <string>

inline std::string VersionDescription(const std::string& name, int seq) {
  const std::size_t length = static_cast<std::size_t>((seq * 7919 + static_cast<int>(name.size()) * 31) % 900);
  return name + " version " + std::to_string(seq) + std::string(length, static_cast<char>('a' + seq % 26));
}

// name -> last finished version (-1: uncatalogued).
using WorkerOutcome = std::map<std::string, int>;

inline void WriteWorkerOutcome(const std::string& path, const WorkerOutcome& o, long ops, long refused) {
  std::ofstream out(path);
  out << ops << ' ' << refused << '\n';
  for (const auto& [name, seq] : o) out << name << ' ' << seq << '\n';
}

inline bool ReadWorkerOutcome(const std::string& path, WorkerOutcome& o, long& ops, long& refused) {
  std::ifstream in(path);
  if (!(in >> ops >> refused)) return false;
  std::string name;
  int seq;
  while (in >> name >> seq) o[name] = seq;
  return true;
}
