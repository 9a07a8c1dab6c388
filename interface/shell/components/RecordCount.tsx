/**
 * A count of records for a page header: the number and "条", or "—" while it is read.
 *
 * @example
 *   <PageHeader title="观象" count={<RecordCount value={42} />} />
 */
export function RecordCount({ value }: { value: number | undefined }) {
  return (
    <>
      {value === undefined ? "—" : value}
      <small>条</small>
    </>
  );
}
