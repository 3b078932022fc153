#include "harvest/DeepScan.h"

#include "harvest/ScanRun.h"

namespace sorvane {

DeepScan::DeepScan(const AddressOrder& order, const DecodeWorkerOptions& options, ScanRunHooks& hooks)
    : m_worker(options), m_hooks(hooks), m_decoded(order)
{
}

void DeepScan::begin(const QString& path, qint64 size, bool numbers)
{
    m_path = path;
    m_worker.begin(workerFileName(path), size, numbers);
}

void DeepScan::poll()
{
    m_worker.poll(*this);
}

void DeepScan::finish(AddressSet& fileSet)
{
    if (m_worker.finish(*this) == DecodeWorker::Outcome::Replaces)
        fileSet = std::move(m_decoded);
    else
        fileSet.merge(std::move(m_decoded));
}

void DeepScan::decodeProblem(const QString& member, const QString& what)
{
    m_hooks.deepProblem(m_path, member, what);
}

} // namespace sorvane
