#pragma once

// The date and time arithmetic of the fetch settings dialog, apart from its controls.

// The newest radar image time at now: the seconds dropped, then the minutes taken back to a
// multiple of the interval within the hour.
double RadarPeriodEnd(double now, int intervalMinutes);
// The first image of a period of count images that ends at end; a count below 1 counts as 1.
double RadarPeriodBegin(double end, int count, int intervalMinutes);
// The images from begin to end, both included, counted in whole minutes; 1 when the begin lies
// after the end.
int RadarImageCount(double begin, double end, int intervalMinutes);

// The automatic-fetch interval as a time of day on today's date (1440 minutes is 00:00), and
// back: hours and minutes of its time of day, 00:00 meaning once a day (1440).
double FetchEveryTime(double today, int minutes);
int FetchEveryMinutes(double time);

// The regional observation period after a step of one of its dates by a day or by a month
// (31 days). A period shorter than 31 days afterwards keeps its length: the other date takes
// the same step.
struct ObservationPeriod
{
    double begin = 0.0;
    double end = 0.0;
};
ObservationPeriod StepObservationPeriod(ObservationPeriod period, bool stepBegin, bool up,
                                        bool month);
