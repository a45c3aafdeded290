// What a job tells the one who started it, in the order it happens: the engine's only way out.
#pragma once

// The three result fields a check job fills.
enum class ResultField {
  Target,
  Margin,
  Delete,
};

// The main window implements it with its real controls; the engine's tests with a recording one.
// Each call comes from the job's thread and returns once the text is shown or the question
// answered.
class JobReport {
 public:
  // The progress text: the folder or file the job is at, a faulty file, the summary.
  virtual void ShowProgress(const char* text) = 0;
  // The running jobs' count, already formatted ("thread=1").
  virtual void ShowRunningJobs(const char* text) = 0;
  virtual void ShowResult(ResultField field, const char* text) = 0;
  // The delete question for one faulty file: true when the answer is yes.
  virtual bool AskToDelete(const char* path) = 0;
  // The checker could not be started: said once, after the scan has unwound.
  virtual void ShowCheckerUnstartable() = 0;

 protected:
  ~JobReport() = default;
};
