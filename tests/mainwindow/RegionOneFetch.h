#pragma once

#include "tests/fixtures/ProviderDataSet.h"

#include <QList>
#include <QString>

class FetchSettings;
class TfrmMain;

// What the fetch tests against a server ask for: the texts, forecasts, hourly observations and
// ensembles of region 1.
namespace regionone {

// Chooses those kinds in the fetch settings, and nothing else.
void ChooseKinds(FetchSettings &settings);
// Chooses them and region 1 in the frame's settings, on the client program's channel.
void ChooseOnTheClientRoad(TfrmMain &main);

// What the provider issues of those kinds for region 1 at issueTime (local days).
ProviderDataSet::Shape Shape(double issueTime);
// Gives the file at path the time the server's files carry: an hour ago, to the minute; error
// tells what failed, if it is still empty.
void StampAsServed(const QString &path, QString *error);

// The provider's archives of region 1 issued at issueTime (local days), written into the owner
// folder as the server holds them, stamped an hour ago; error tells what failed.
QList<ProviderDataSet::Archive> Serve(const QString &ownerFolder, double issueTime, QString *error);

} // namespace regionone
