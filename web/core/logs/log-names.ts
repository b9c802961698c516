// The names of a tab's log files: the log name made safe for the host's name rule, a blank, the
// local date and the file's extension.

/** The longest file name the host accepts, in bytes. */
export const HOST_LOG_NAME_LIMIT = 200;
/** What follows the safe name: a blank, the date and the longer extension. */
const NAME_TAIL = ' YYYY-MM-DD.html'.length;
/** Safe names are ASCII, so characters are bytes: this keeps the whole file name within the host's limit. */
export const SAFE_LOG_NAME_LIMIT = HOST_LOG_NAME_LIMIT - NAME_TAIL;

/**
 * Every character but letters, digits, blanks, ".", "_" and "-" becomes "_", dot runs become one
 * dot, blanks at the ends go, and the rest is cut to fit the host's limit; nothing left is "session".
 */
export function safeLogName(name: string): string {
  const safe = name
    .replace(/[^A-Za-z0-9 ._-]/gu, '_')
    .replace(/\.{2,}/g, '.')
    .trim()
    .slice(0, SAFE_LOG_NAME_LIMIT)
    .trimEnd();
  return safe || 'session';
}

function pad(value: number, width: number): string {
  return String(value).padStart(width, '0');
}

/** The local calendar date as YYYY-MM-DD. */
export function logDate(at: Date): string {
  return `${pad(at.getFullYear(), 4)}-${pad(at.getMonth() + 1, 2)}-${pad(at.getDate(), 2)}`;
}

/** The day's file names, text and HTML, for a log name. */
export function logFileNames(name: string, at: Date): { text: string; html: string } {
  const base = `${safeLogName(name)} ${logDate(at)}`;
  return { text: `${base}.txt`, html: `${base}.html` };
}
