// How many screen rows a line of game text takes in a monospace pane that wraps anywhere: the
// height of lines kept off the page is worked out from it, without asking the browser.

/** Rows a line of `length` characters takes in `cols` columns; an empty line still takes one. */
export function wrappedRows(length: number, cols: number): number {
  return Math.max(1, Math.ceil(length / Math.max(1, cols)));
}
